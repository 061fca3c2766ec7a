#include "tools/sweeps/loft_tool.h"

#include <string>

#include "app/dialog_texts.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_nets.h"
#include "model/surface_object.h"
#include "platform/dialog_template.h"
#include "platform/messages.h"
#include "tools/kit/current_view.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

namespace {

constexpr uint32_t kPreviewPen = 0xFF0000;  // blue
constexpr uint32_t kSectionPen = 0x0000FF;  // red

DialogTemplate LoftTemplate() {
  DialogTemplate t;
  t.id = kLoftDialogId;
  t.caption = "Loft Surface";
  t.cx = 196;
  t.cy = 24;
  t.Add(ControlKind::kPushButton, kLoftReverseSectionButton, "Reverse Section", 4, 5, 60, 14, kStyleTabStop);
  t.Add(ControlKind::kPushButton, kLoftReverseSurfaceButton, "Reverse Surface", 68, 5, 60, 14, kStyleTabStop);
  t.Add(ControlKind::kPushButton, kLoftSwapUvButton, "Swap UV", 132, 5, 60, 14, kStyleTabStop);
  return t;
}

bool IsSurface(const CSceneObject* object) { return object->TypeCode() == kTypeSurface; }

}  // namespace

CLoftTool::CLoftTool(const ToolKey& key) : CToolDialog(key, LoftTemplate()) {
  MapClick(kLoftReverseSectionButton, [this] { OnReverseSection(); });
  MapClick(kLoftReverseSurfaceButton, [this] { OnReverseSurface(); });
  MapClick(kLoftSwapUvButton, [this] { OnSwapUv(); });
  ShowStatusById(10096);
  // The loft belongs to the design it was started in: a closing design leaves it nothing to touch.
  boundCamera = g_currentCamera;
  design_ = g_currentCamera ? g_currentCamera->model : nullptr;
  ownerModel = design_;
  n = 0;
  // The preview joins the design at once (its creation opens the step) but is never drawn, picked
  // or saved until the commit makes it a surface.
  preview = AddNewObject(std::make_unique<CSurfaceObject>());
  if (preview) {
    preview->state = kStateInvalid;
    preview->rows = 0;
    preview->cols = 0;
    preview->SetPoints(0);
  }
  buffer = std::make_unique<Vec3[]>(static_cast<size_t>(kLoftMaxPoints));
  RefreshAllViews(kRefreshShow);
}

// Runs at idle, after the tool has left: the objects may be gone by now (a closed design), so only
// the tool's own memory goes.
CLoftTool::~CLoftTool() = default;

int CLoftTool::CommandId() { return 8004; }

bool CLoftTool::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 33600,
                 {{kLoftReverseSectionButton, 33601}, {kLoftReverseSurfaceButton, 33602}, {kLoftSwapUvButton, 33603}});
  for (int id : {kLoftReverseSectionButton, kLoftReverseSurfaceButton, kLoftSwapUvButton}) EnableItem(id, false);
  return true;
}

void CLoftTool::Refuse() { ShowMessage(GetUIString(10097)); }

bool CLoftTool::Live() const { return preview && design_ && ownerModel == design_; }

void CLoftTool::OnLButtonDown(uint32_t, int x, int y) {
  if (!Live() || !g_currentCamera || g_currentCamera->model != design_) return;
  CSceneObject* object = PickObjectAt(x, y, kTypeCurve, -1);
  if (!object) object = PickObjectAt(x, y, kTypeSurface, -1);
  if (!object) return;

  int32_t rows = 1;  // rows this section gives
  int32_t length = rowLength;
  int32_t isClosed = closed;
  int32_t transposed = 0;
  if (!IsSurface(object)) {
    const int32_t count = static_cast<CPointListObject*>(object)->pointCount();
    if (n == 0) {
      length = count;
      isClosed = static_cast<CCurveObject*>(object)->closed;
    } else if (count != rowLength) {
      Refuse();
      return;
    }
  } else {
    const auto* surface = static_cast<CSurfaceObject*>(object);
    // A net whose points do not fill its rows and columns cannot be read row by row.
    if (static_cast<int64_t>(surface->rows) * surface->cols != surface->pointCount()) {
      Refuse();
      return;
    }
    const bool closedAcross = surface->uClosed == 1 && surface->vClosed == 0;
    if (n == 0) {
      if (closedAcross) {
        transposed = 1;
        rows = surface->cols;
        length = surface->rows;
        isClosed = surface->uClosed;
      } else {
        rows = surface->rows;
        length = surface->cols;
        isClosed = surface->vClosed;
      }
    } else if (surface->rows == rowLength) {
      if (surface->cols == rowLength && !closedAcross) {
        rows = surface->rows;
      } else {
        transposed = 1;
        rows = surface->cols;
      }
    } else if (surface->cols == rowLength) {
      rows = surface->rows;
    } else {
      Refuse();
      return;
    }
    if (rows < 1) {
      Refuse();
      return;
    }
  }
  // The loft's limits: a section too many, or more points than the buffer holds.
  if (length < 1 || n >= kLoftMaxSections ||
      netPoints + static_cast<int64_t>(rows) * length > kLoftMaxPoints) {
    Refuse();
    return;
  }

  const int k = n;
  sections[k] = object;
  rowCounts[k] = rows;
  reverseSection[k] = 0;
  reverseRows[k] = 0;
  swapped[k] = transposed;
  rowLength = length;
  closed = isClosed;
  preview->rows += rows;
  netPoints += static_cast<int64_t>(rows) * length;
  n = k + 1;
  RebuildSurface();
  SetButtons();
}

void CLoftTool::OnLButtonDblClk(uint32_t flags, int, int) {
  if (flags & kMkRButton) RemoveLastSection();
}

void CLoftTool::RemoveLastSection() {
  if (n < 1 || !Live()) return;
  n -= 1;
  preview->rows -= rowCounts[n];
  netPoints -= static_cast<int64_t>(rowCounts[n]) * rowLength;
  RebuildSurface();
  SetButtons();
}

void CLoftTool::SetButtons() {
  if (!IsOpen()) return;
  bool section = n > 0, surface = false, swap = false;
  if (n > 0) {
    const int32_t rows = rowCounts[n - 1];
    surface = rows >= 2;
    swap = surface && (n == 1 || rows == rowLength);
  }
  EnableItem(kLoftReverseSectionButton, section);
  EnableItem(kLoftReverseSurfaceButton, surface);
  EnableItem(kLoftSwapUvButton, swap);
}

void CLoftTool::RebuildSurface() {
  if (!Live()) return;
  SetCaption(GetUIString(33600) + " (" + std::to_string(preview->rows) + ")");
  if (n > 0) {
    RefreshAllViews(kRefreshToggle);
    preview->cols = rowLength;
    preview->vClosed = closed;
    const int k = n - 1;
    const auto* source = static_cast<const CPointListObject*>(sections[k]);
    const int32_t rows = rowCounts[k];
    const int64_t L = rowLength;
    // A curve is one row of L points; a surface is read by its own columns.
    const int64_t sourceCols = IsSurface(sections[k]) ? static_cast<const CSurfaceObject*>(source)->cols : L;
    const int64_t start = netPoints - static_cast<int64_t>(rows) * L;
    // A section changed since its pick (a command that ran beside the tool) is left as it was laid.
    const int64_t needed = swapped[k] ? (L - 1) * sourceCols + rows : (rows - 1) * sourceCols + L;
    if (start >= 0 && source->pointCount() >= needed) {
      const Vec3* from = source->points.data();
      for (int64_t r = 0; r < rows; ++r) {
        const int64_t rr = reverseRows[k] ? rows - 1 - r : r;
        Vec3* to = buffer.get() + start + r * L;
        for (int64_t c = 0; c < L; ++c) {
          const int64_t cc = reverseSection[k] ? L - 1 - c : c;
          to[c] = swapped[k] ? from[cc * sourceCols + rr] : from[rr * sourceCols + cc];
        }
      }
    }
  }
  // The preview holds its own copy of the net as it stands.
  preview->SetPoints(netPoints, buffer.get());
  RefreshAllViews(kRefreshToggle);
}

void CLoftTool::OnReverseSection() {
  if (n < 1 || !Live()) return;
  reverseSection[n - 1] ^= 1;
  RebuildSurface();
}

void CLoftTool::OnReverseSurface() {
  if (n < 1 || !Live()) return;
  reverseRows[n - 1] ^= 1;
  RebuildSurface();
}

void CLoftTool::OnSwapUv() {
  if (n < 1 || !Live()) return;
  const int k = n - 1;
  if (!IsSurface(sections[k])) return;
  const auto* surface = static_cast<const CSurfaceObject*>(sections[k]);
  if (n == 1) {
    // The first section decides the loft's rows again from the section surface.
    if (swapped[k]) {
      rowCounts[k] = surface->rows;
      rowLength = surface->cols;
      closed = surface->vClosed;
    } else {
      rowCounts[k] = surface->cols;
      rowLength = surface->rows;
      closed = surface->uClosed;
    }
    preview->rows = rowCounts[k];
    preview->cols = rowLength;
    preview->vClosed = closed;
    netPoints = static_cast<int64_t>(rowCounts[k]) * rowLength;
  } else if (rowCounts[k] != rowLength) {
    return;
  }
  swapped[k] ^= 1;
  std::swap(reverseSection[k], reverseRows[k]);
  RebuildSurface();
}

void CLoftTool::DrawFeedback(uint32_t) {
  if (n < 1 || !Live()) return;
  const uint32_t pen = SetPenColor(kPreviewPen);
  preview->Draw(0);
  SetPenColor(kSectionPen);
  sections[n - 1]->Draw(0);
  SetPenColor(pen);
}

void CLoftTool::Commit() {
  RefreshAllViews(kRefreshToggle);
  if (n >= 2) {
    // The preview already holds its own copy of the net.
    preview->state = kStatePicked;
    for (int k = 0; k < n; ++k) {
      RecordUndo(sections[k], kUndoSavedCopy);
      sections[k]->state = kStateRemoved;
    }
    ApplyNormalSignRule(*preview);
  } else {
    preview->SetPoints(0);
    preview->rows = 0;
    preview->cols = 0;
    // A loft that makes nothing leaves no step: the hidden preview's creation is all the step holds.
    design_->DropCreationStep(preview);
  }
  n = 0;
  RedrawAllViews();
}

void CLoftTool::OnLeave(bool commit) {
  // With its design gone (or no camera to record in) the objects are not the loft's to touch.
  if (commit && Live() && g_currentCamera && g_currentCamera->model == design_) Commit();
  n = 0;
  buffer.reset();
  CToolDialog::OnLeave(commit);
}

void LoftCommand() {
  auto* tool = MakeTool<CLoftTool>();
  InstallBaseTool(tool);
  tool->CreateModeless(nullptr);
}
