#include "tools/copy/jewel_command.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

#include "app/dialog_texts.h"
#include "app/ui_strings.h"
#include "manufacturing/estimate_commands.h"
#include "model/gem_library.h"
#include "model/jewel_object.h"
#include "model/material_names.h"
#include "model/object_list.h"
#include "platform/device_context.h"
#include "platform/dialog_kit.h"
#include "tools/kit/tool_services.h"
#include "view/current_view.h"
#include "view/draw_context.h"

namespace {

constexpr float kTriangleScale = 0.57471263f;

const std::array<JewelCut, kJewelCutCount> kJewelCuts = {{
    {10114, kGemRound, Vec3(1, 1, 1), kMaterialDiamond},  // the scale is the radius asked for
    {10116, kGemMarquise, Vec3(0.746f, 0.36f, 0.746f), kMaterialDiamond},
    {10117, kGemPear, Vec3(0.5f, 0.375f, 0.5f), kMaterialDiamond},
    {10118, kGemHeart, Vec3(0.538f, 0.564f, 0.538f), kMaterialDiamond},
    {10119, kGemSquare, Vec3(0.8f, 0.8f, 0.8f), kMaterialDiamond},
    {10123, kGemOctagon, Vec3(0.5f, 0.5f, 0.5f), kMaterialDiamSqr},
    {10122, kGemTriangle, Vec3(kTriangleScale, kTriangleScale, kTriangleScale), kMaterialDiamond},
    {10121, kGemTaper, Vec3(1, 1, 1), kMaterialDiamSqr},  // the stone is copied as it stands
}};

RunDialog<CJewelDialog, StateLayer::kTools> g_jewelDialog;

constexpr uint32_t kPaper = 0xFFFFFF;
constexpr uint32_t kStoneInk = 0xC05010;  // 0x00BBGGRR, the blue of the library's stones

Matrix4 ScaleMatrix(Vec3 s) {
  Matrix4 m = kIdentityMatrix;
  m[0] = s.x;
  m[5] = s.y;
  m[10] = s.z;
  return m;
}

// A jewel of the cut as the Jewel command makes it (the round one of radius 1), not in the list.
std::unique_ptr<CJewelObject> SampleJewel(const JewelCut& cut) {
  auto jewel = std::make_unique<CJewelObject>();
  jewel->gemIndex = cut.gemIndex;
  jewel->placement = ScaleMatrix(cut.scale);
  return jewel;
}

// The cut's outline in the unit square (x right, y up), a closed run of points.
std::vector<Vec3> CutOutline(int listIndex) {
  constexpr int kSteps = 48;
  constexpr double kPi = std::numbers::pi;
  std::vector<Vec3> outline;
  auto at = [&](double x, double y) { outline.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.0f); };
  auto curve = [&](auto point) {
    for (int k = 0; k < kSteps; ++k) {
      const double t = 2.0 * kPi * k / kSteps;
      const auto [x, y] = point(t);
      at(x, y);
    }
  };
  switch (listIndex) {
    case 1:  // marquise: two arcs meeting in points at both ends
      curve([](double t) { return std::pair{std::cos(t), 0.45 * std::sin(t) * std::fabs(std::sin(t))}; });
      break;
    case 2:  // pear: round to the left, a point to the right
      curve([](double t) { return std::pair{-std::cos(t), 0.75 * std::sin(t) * (1.0 + std::cos(t)) / 2.0}; });
      break;
    case 3:  // heart
      curve([](double t) {
        const double s = std::sin(t);
        return std::pair{s * s * s,
                         (13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)) / 17.0 + 0.1};
      });
      break;
    case 4:  // square
      for (auto [x, y] : {std::pair{-0.8, -0.8}, {0.8, -0.8}, {0.8, 0.8}, {-0.8, 0.8}}) at(x, y);
      break;
    case 5:  // octagon: a square with its corners cut off
      for (int k = 0; k < 8; ++k) {
        const double t = kPi / 8 + kPi / 4 * k;
        at(std::cos(t), std::sin(t));
      }
      break;
    case 6:  // triangle, a point upwards
      for (int k = 0; k < 3; ++k) {
        const double t = kPi / 2 + 2 * kPi / 3 * k;
        at(std::cos(t), std::sin(t) - 0.2);
      }
      break;
    case 7:  // taper: a long trapezoid, narrower to the right
      for (auto [x, y] : {std::pair{-1.0, -0.4}, {1.0, -0.25}, {1.0, 0.25}, {-1.0, 0.4}}) at(x, y);
      break;
    default:  // round
      curve([](double t) { return std::pair{std::cos(t), std::sin(t)}; });
      break;
  }
  return outline;
}

Canvas DrawCutOutline(int listIndex) {
  Canvas picture(kJewelPictureSize, kJewelPictureSize, kPaper);
  DeviceContext dc(&picture);
  dc.SelectPen(Pen{kStoneInk, 1});
  const float half = (kJewelPictureSize - 1) / 2.0f;
  const float reach = half * 0.85f;
  auto pixel = [&](Vec3 p) {
    return std::pair{static_cast<int>(std::lround(half + p.x * reach)),
                     static_cast<int>(std::lround(half - p.y * reach))};
  };
  const std::vector<Vec3> outline = CutOutline(listIndex);
  const auto [x0, y0] = pixel(outline.back());
  dc.MoveTo(x0, y0);
  for (Vec3 p : outline) {
    const auto [x, y] = pixel(p);
    dc.LineTo(x, y);
  }
  return picture;
}

}  // namespace

const JewelCut& JewelCutAt(int listIndex) {
  return kJewelCuts[static_cast<size_t>(std::clamp(listIndex, 0, kJewelCutCount - 1))];
}

Canvas DrawJewelCutPicture(int listIndex) {
  const std::unique_ptr<CJewelObject> jewel = SampleJewel(JewelCutAt(listIndex));
  Vec3 min, max;
  jewel->GetBoundingBox(min, max, kIdentityMatrix);
  const float reach = std::max(max.x - min.x, max.y - min.y) / 2.0f;
  if (!GemStone(jewel->gemIndex) || !(reach > 0.0f) || !std::isfinite(reach)) return DrawCutOutline(listIndex);

  // The draw layer's wire frame on the picture, from above (x right, y up), the box's middle in the
  // picture's middle with a margin; the layer's matrices and pen are put back after.
  Canvas picture(kJewelPictureSize, kJewelPictureSize, kPaper);
  DeviceContext dc(&picture);
  const Matrix4 savedViewport = g_drawContext.viewportMatrix;
  const Matrix4 savedModel = GetModelMatrix();
  DeviceContext* previous = SetDrawDevice(&dc);
  const uint32_t previousPen = SetPenColor(kStoneInk);
  SetViewport(kJewelPictureSize, kJewelPictureSize, 0.9f / reach, -1.0f);
  Matrix4 centred = kIdentityMatrix;
  centred[12] = -(min.x + max.x) / 2.0f;
  centred[13] = -(min.y + max.y) / 2.0f;
  centred[14] = -(min.z + max.z) / 2.0f;
  SetModelMatrix(centred);
  jewel->Draw(0);
  SetPenColor(previousPen);
  SetDrawDevice(previous);
  g_drawContext.viewportMatrix = savedViewport;
  SetModelMatrix(savedModel);
  return picture;
}

CJewelDialog::CJewelDialog()
    : Dialog([] {
        DialogTemplate t;
        t.id = kJewelDialogId;
        t.caption = "Jewel";
        t.cx = 236;
        t.cy = 130;
        t.Add(ControlKind::kListView, kJewelListId, "", 7, 7, 222, 95, kStyleBorder | kStyleTabStop | kStyleGroup);
        AddOkCancelButtons(t, 62, 109);
        return t;
      }()) {
  // A double-click on a cut chooses it as OK does.
  MapNotify(kJewelListId, Notify::kDoubleClicked, [this](const DialogEvent&) { OnOK(); });
}

bool CJewelDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 31700, {{kIdOk, 1}, {kIdCancel, 2}});
  if (pictures_.empty())
    for (int i = 0; i < kJewelCutCount; ++i) pictures_.push_back(DrawJewelCutPicture(i));
  std::vector<std::string> names;
  for (const JewelCut& cut : kJewelCuts) names.push_back(GetUIString(cut.textId));
  SetImageItems(kJewelListId, pictures_, names);
  SetCurSel(kJewelListId, chosen);
  SetFocusTo(kJewelListId);
  return false;
}

void CJewelDialog::OnOK() {
  const int selected = GetCurSel(kJewelListId);
  if (selected < 0 || selected >= kJewelCutCount) return;
  chosen = selected;
  EndDialog(kIdOk);
}

void CreateJewels(int listIndex) {
  ReturnToPickTool();
  if (listIndex < 0 || listIndex >= kJewelCutCount || !g_currentCamera) return;
  const JewelCut& cut = kJewelCuts[static_cast<size_t>(listIndex)];

  if (listIndex == kJewelTaperIndex) {
    // The library's stone itself, resolved through a jewel that never enters the list.
    const std::unique_ptr<CJewelObject> probe = SampleJewel(cut);
    CSceneObject* stone = probe.get();
    Matrix4 frame;
    GetGemFrame(&stone, frame);
    if (!stone) return;
    CSceneObject* copy = AddObjectCopy(stone);
    copy->jewelFlag = 1;
    copy->Transform(frame, 1);
    copy->materialName = cut.material;
    RedrawAllViews();
    return;
  }

  Vec3 scale = cut.scale;
  if (cut.gemIndex == kGemRound) {
    const float diameter = AskDiamondDiameter();
    if (!(diameter > 0.0f)) return;
    const float r = diameter * 0.5f;
    scale = Vec3(r, r, r);
  }
  CJewelObject* jewel = AddNewObject(std::make_unique<CJewelObject>());
  if (!jewel) return;
  jewel->gemIndex = cut.gemIndex;
  jewel->materialName = cut.material;
  jewel->Transform(ScaleMatrix(scale), 1);
  RedrawAllViews();
}

void JewelCommand() {
  CJewelDialog& dialog = g_jewelDialog.Get();
  if (dialog.DoModal() != kIdOk) return;
  CreateJewels(dialog.chosen);
}
