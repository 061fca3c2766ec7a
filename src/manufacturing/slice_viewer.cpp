// The slice viewer's file side.
#include "manufacturing/slice_viewer.h"

#include <cstdio>
#include <cstring>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "manufacturing/slc_file.h"
#include "platform/canvas.h"
#include "platform/program_state.h"
#include "tools/kit/interactive_tool.h"
#include "view/current_view.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

// Pages through the layers of an SLC file and draws them as outlines in the views. Opening reads
// the whole file into memory and builds an index of where each layer record starts. Drawing seeks
// through that index and parses the one record again, so bytes and index must stay together for as
// long as a layer can be drawn. The file name is shared by all viewers and outlives them, so a new
// viewer starts with the last name set.
std::string g_sliceFileName = "orva";

namespace {

void ResetSliceViewerState() { g_sliceFileName = "orva"; }

// Initialised before main for its side effect alone: it puts the reset function on the application
// layer's list.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetSliceViewerState);

constexpr int kPolylineMode = 1;  // an open polyline

}  // namespace

void SetSliceFileName(const std::string& path) { g_sliceFileName = path; }

SlcLayerIndex IndexSlcLayers(const uint8_t* data, size_t size) {
  SlcLayerIndex index;
  // The size test comes first, so the compare never reads past a short buffer.
  if (size < 4 || std::memcmp(data, "-SLC", 4) != 0) return index;
  index.accepted = true;
  size_t p = 0;
  bool inch = false;
  // The header ends at its Ctrl-Z; after each "-UNIT" the first 'I' or 'M' (before a '-' or the end)
  // names the unit.
  for (; p < size && data[p] != 0x1a; ++p) {
    // Since p < size, size - p cannot wrap, and five remaining bytes cover the dash and the
    // keyword.
    if (data[p] != '-' || size - p < 5 || std::memcmp(data + p + 1, "UNIT", 4) != 0) continue;
    size_t q = p + 5;
    while (q < size && data[q] != 'I' && data[q] != 'M' && data[q] != '-' && data[q] != 0x1a) ++q;
    if (q < size && (data[q] == 'I' || data[q] == 'M')) inch = data[q] == 'I';
    // The loop's ++p then lands on q itself, so a '-' found there can start the next keyword and a
    // Ctrl-Z there ends the header. With several units the last one named wins.
    p = q - 1;
  }
  index.scale = inch ? 25.4f : 1.0f;
  // Without a Ctrl-Z there is no layer data: the file stays accepted but not whole.
  if (p >= size) return index;
  SlcReader reader(data + p + 1, size - p - 1);
  std::vector<SlcSamplingEntry> table;
  if (!reader.ReadSamplingTable(table)) return index;
  for (SlcLayer layer;;) {
    // Taken before ReadLayer moves the reader on, and counted from the start of the file: with the
    // Ctrl-Z at byte 99 and the reader at 20, the record starts at 120.
    const size_t at = p + 1 + reader.Position();
    if (at > UINT32_MAX || !reader.ReadLayer(layer)) break;
    index.offsets.push_back(static_cast<uint32_t>(at));
  }
  index.whole = reader.Terminated();
  return index;
}

std::string SliceLayerCounter(int position, int count) {
  char text[64];
  std::snprintf(text, sizeof text, " [ %d / %d ]", position, count);
  return text;
}

// Steps first and clamps afterwards, so a page near either end stops at the end: position 5 of 12
// with code 3 gives 15, then 11. Unknown codes keep the position, and an empty file gives 0.
int SliceViewerScrollPosition(int position, int count, int code, int thumb) {
  int next = position;
  switch (code) {
    case 0: next -= 1; break;
    case 1: next += 1; break;
    case 2: next -= 10; break;
    case 3: next += 10; break;
    case 4:
    case 5: next = thumb; break;
    default: break;
  }
  const int last = count > 0 ? count - 1 : 0;
  return next < 0 ? 0 : next > last ? last : next;
}

// The data must be the same bytes the index was built from, because the stored offset is used
// without a check against size.
void DrawSlcLayer(const uint8_t* data, size_t size, const SlcLayerIndex& index, int layer) {
  if (layer < 0 || static_cast<size_t>(layer) >= index.offsets.size()) return;
  const size_t at = index.offsets[static_cast<size_t>(layer)];
  SlcReader reader(data + at, size - at);
  SlcLayer record;
  if (!reader.ReadLayer(record)) return;
  const float z = record.z * index.scale;
  for (const SlcBoundary& b : record.boundaries) {
    if (b.vertices.empty()) continue;
    BeginPrimitive(kPolylineMode);
    for (const SlcVertex& v : b.vertices) AddVertex(Vec3(v.x * index.scale, v.y * index.scale, z));
    // The polyline mode does not close itself, so the first vertex is sent again.
    AddVertex(Vec3(b.vertices[0].x * index.scale, b.vertices[0].y * index.scale, z));
    EndPrimitive();
  }
}

// ---------------------------------------------------------------------------------------------
// The viewer window

namespace {

constexpr uint32_t kShowAllPen = 0xAAAAAA;

// A 17 x 17 opened folder in the colours of the small toolbar pictures.
Canvas OpenFolderPicture() {
  Canvas c(17, 17, 0xC0C0C0);
  for (int x = 1; x < 10; ++x) c.SetPixel(x, 3, 0x000000);
  for (int y = 3; y < 14; ++y) c.SetPixel(1, y, 0x000000);
  for (int x = 1; x < 14; ++x) c.SetPixel(x, 14, 0x000000);
  for (int y = 4; y < 14; ++y)
    for (int x = 2; x < 13; ++x) c.SetPixel(x, y, 0xFFFF00);
  for (int k = 0; k < 10; ++k) {
    // Two neighbouring columns share a row, so the flap's edge falls from (4, 8) to (13, 12).
    c.SetPixel(4 + k, 8 + k / 2 > 13 ? 13 : 8 + k / 2, 0x808000);
    c.SetPixel(5 + k, 7, 0x000000);
  }
  return c;
}

DialogTemplate SliceViewerTemplate() {
  DialogTemplate t;
  t.id = kSliceViewerTemplate;
  t.caption = "Show Slice";
  t.cx = 200;
  t.cy = 26;
  t.Add(ControlKind::kScrollBar, kSliceViewerScrollBar, "", 4, 6, 140, 12, kStyleTabStop);
  ControlTemplate& open = t.Add(ControlKind::kPushButton, kSliceViewerOpenButton, "Open", 148, 4, 22, 16,
                                kStyleTabStop | kStyleBitmap);
  open.imageId = kOpenFolderBitmap;
  t.Add(ControlKind::kPushButton, kSliceViewerShowAllButton, ">", 174, 4, 22, 16, kStyleTabStop);
  return t;
}

}  // namespace

CSliceViewer::CSliceViewer(const ToolKey& key) : CToolDialog(key, SliceViewerTemplate()) {
  // The image registry outlasts one viewer, so the picture is registered only if it is not found
  // there.
  if (FindDialogImage(kOpenFolderBitmap) == nullptr) RegisterDialogImage(kOpenFolderBitmap, OpenFolderPicture());
  MapNotify(kSliceViewerScrollBar, Notify::kScroll, [this](const DialogEvent& e) { OnHScroll(e.code, e.pos); });
  MapClick(kSliceViewerOpenButton, [this] { OnOpen(); });
  MapClick(kSliceViewerShowAllButton, [this] { OnShowAll(); });
}

CSliceViewer::~CSliceViewer() { CloseFile(); }

bool CSliceViewer::OnInitDialog() {
  Dialog::OnInitDialog();
  ReadSlcFile();
  return true;
}

// The refresh must run while the bytes, the index and fileOpen are intact, because DrawFeedback
// needs all three to draw the same layer again. Does nothing when no file is open, so the
// destructor can call it at any time.
void CSliceViewer::CloseFile() {
  if (!fileOpen) return;
  RefreshAllViews(kRefreshToggle);  // erases the layer shown
  file.clear();
  index = SlcLayerIndex();
  fileOpen = false;
  layerCount = 0;
}

void CSliceViewer::ReadSlcFile() {
  caption = GetUIString(32300) + " : " + g_sliceFileName;
  CloseFile();
  const std::string path = AppendDefaultExtension(g_sliceFileName, "slc");
  if (ReadWholeFile(path, file)) index = IndexSlcLayers(file.data(), file.size());
  // A slice file cut short (or damaged before its termination record) shows none of its layers.
  if (index.accepted && !index.whole) ShowMessage(GetUIString(10016));
  // Both flags are needed: the signature alone would let through a file whose layers stop early.
  fileOpen = index.accepted && index.whole;
  if (!fileOpen) {
    file.clear();
    SetRange(kSliceViewerScrollBar, 0, 0);
    SetPos(kSliceViewerScrollBar, 0);
    SetCaption(caption);
    return;
  }
  layerCount = static_cast<int>(index.offsets.size());
  // Set before the refresh below, so that the first drawing of the new file is its first layer and
  // not the position left from the previous one.
  currentLayer = 0;
  SetRange(kSliceViewerScrollBar, 0, layerCount > 0 ? layerCount - 1 : 0);
  SetPos(kSliceViewerScrollBar, 0);
  SetCaption(caption + SliceLayerCounter(1, layerCount));
  RefreshAllViews(kRefreshShow);
}

// Positions count from 0 and the title from 1. An unchanged position returns early, which spares
// the views two needless redraws, for example on a line step past the last layer.
void CSliceViewer::OnHScroll(int code, int thumb) {
  const int position = GetPos(kSliceViewerScrollBar);
  const int next = SliceViewerScrollPosition(position, layerCount, code, thumb);
  if (next == position) return;
  SetPos(kSliceViewerScrollBar, next);
  SetCaption(caption + SliceLayerCounter(next + 1, layerCount));
  // The first toggle takes away the old layer, so it must come before currentLayer changes; the
  // second draws the new one. Swapping the steps would leave the old outline in the views.
  RefreshAllViews(kRefreshToggle);
  currentLayer = next;
  RefreshAllViews(kRefreshToggle);
}

void CSliceViewer::OnOpen() {
  int filter = 1;
  const char* chosen = PromptFileName(true, filter, "Slices Files (*.slc)|*.slc|All Files (*.*)|*.*|", nullptr,
                                      g_sliceFileName.c_str(), nullptr);
  // Null means no file was chosen; the shared name and the layer on view stay as they are.
  if (chosen == nullptr) return;
  g_sliceFileName = chosen;
  ReadSlcFile();
}

// Draws purely from the stored state, so two calls without a change between them give the same
// lines, which the toggling refreshes rely on.
void CSliceViewer::DrawFeedback(uint32_t /*state*/) {
  if (fileOpen) DrawSlcLayer(file.data(), file.size(), index, currentLayer);
}

// Draws straight into the current view instead of going through DrawFeedback, and leaves
// currentLayer and the scroll bar alone. The previous pen colour is put back at the end so that
// later drawing is not grey.
void CSliceViewer::OnShowAll() {
  if (!fileOpen || layerCount == 0) return;
  PrepareCurrentView();
  const uint32_t pen = SetPenColor(kShowAllPen);
  for (int k = 0; k < layerCount; ++k) DrawSlcLayer(file.data(), file.size(), index, k);
  SetPenColor(pen);
}

CSliceViewer* ShowSlicesCommand() {
  // The tool framework owns the viewer from here: replacing the base tool closes and frees it.
  auto* viewer = MakeTool<CSliceViewer>();
  InstallBaseTool(viewer);
  viewer->CreateModeless();
  return viewer;
}
