#include "app/view_commands.h"

#include <array>
#include <functional>
#include <utility>

#include "app/choose_language_dialog.h"
#include "app/color_config_dialog.h"
#include "app/hotkeys_dialog.h"
#include "app/layers_dialog.h"
#include "app/materials_dialog.h"
#include "app/model_library.h"
#include "app/settings_dialogs.h"
#include "app/shell.h"
#include "exchange/import_export.h"
#include "exchange/outside_programs.h"
#include "manufacturing/estimate_commands.h"
#include "manufacturing/nc_commands.h"
#include "manufacturing/one_side_commands.h"
#include "manufacturing/slice_commands.h"
#include "manufacturing/slice_viewer.h"
#include "model/document_file.h"
#include "model/jewel_count.h"
#include "render/render_to_file.h"
#include "tools/copy/paste_tool.h"
#include "tools/copy/symmetric_copies.h"
#include "tools/curves/block_dialog.h"
#include "tools/curves/curve_dialogs.h"
#include "tools/curves/curve_edit_commands.h"
#include "tools/curves/curve_edit_dialogs.h"
#include "tools/curves/curve_input_tool.h"
#include "tools/curves/sketch_tool.h"
#include "tools/copy/jewel_command.h"
#include "tools/curves/text_to_curves.h"
#include "tools/deform/deform_tools.h"
#include "tools/edit/edit_commands.h"
#include "tools/facet_commands.h"
#include "tools/input/measure_tool.h"
#include "tools/input/tline_tool.h"
#include "tools/input/zoom_tools.h"
#include "tools/interactive_tool.h"
#include "tools/mapping/mapping_commands.h"
#include "tools/pick_tools.h"
#include "tools/snapping.h"
#include "tools/surfaces/surface_builders.h"
#include "tools/surfaces/surface_dialogs.h"
#include "tools/surfaces/surface_edit_commands.h"
#include "tools/surfaces/surface_primitives.h"
#include "tools/sweeps/loft_tool.h"
#include "tools/sweeps/pipe_dialog.h"
#include "tools/sweeps/rail_dialog.h"
#include "tools/tool_services.h"
#include "tools/transforms/boolean_commands.h"
#include "tools/transforms/quarter_turns.h"
#include "tools/transforms/transform_dialog.h"
#include "tools/transforms/transform_tool.h"
#include "view/background_image.h"
#include "view/orva_view.h"

namespace {

// Undo and Redo are the active tool's: the Pick tools step the model, other tools their own work. A
// drag that runs ends first as its release would, so that the step it builds on is kept; its release
// may hand over to another tool, which then takes the Undo.
void UndoActiveTool() {
  EndActiveDragAsReleased();
  if (CInteractiveTool* tool = GetTool(0)) tool->Undo();
}
void RedoActiveTool() {
  EndActiveDragAsReleased();
  if (CInteractiveTool* tool = GetTool(0)) tool->Redo();
}

using F = CommandForm;

constexpr std::array<ViewCommandRow, 201> kViewCommands = {{
    // File
    {1000, F::kWorkerFirst, "InsertDocumentCommand", &InsertDocumentCommand},
    {1001, F::kPickToolFirst, "SaveViewsCommand", &SaveViewsCommand},
    {1002, F::kWorkerFirst, "ModelLibraryCommand", &ModelLibraryCommand},
    {1003, F::kPickToolFirst, "ImportCommand", &ImportCommand},
    {1004, F::kPickToolFirst, "ExportCommand", &ExportCommand},
    {1103, F::kAlone, "LanguageCommand", static_cast<void (*)()>(&LanguageCommand)},
    // File > Configuration
    {1100, F::kWorkerFirst, "ColorConfigurationCommand", &ColorConfigurationCommand},
    {1101, F::kWorkerFirst, "DirectoriesCommand", &DirectoriesCommand},
    {1102, F::kWorkerFirst, "HotkeysCommand", &HotkeysCommand},
    // Edit
    {57643, F::kAlone, "CInteractiveTool::Undo", &UndoActiveTool},
    {57644, F::kAlone, "CInteractiveTool::Redo", &RedoActiveTool},
    {2000, F::kPickToolFirst, "DeletePicked", &DeletePicked},
    {2001, F::kPickToolFirst, "UndeleteCommand", &UndeleteCommand},
    {2002, F::kPickToolFirst, "HidePicked", &HidePicked},
    {2003, F::kPickToolFirst, "UnhideAll", &UnhideAll},
    {2004, F::kPickToolFirst, "SwapHide", &SwapHide},
    {2100, F::kPickToolFirst, "HideCvs", &HideCvs},
    {2101, F::kPickToolFirst, "ShowCvs", &ShowCvs},
    {2200, F::kPickToolFirst, "HideJewels", &HideJewels},
    {2201, F::kPickToolFirst, "ShowJewels", &ShowJewels},
    {2202, F::kPickToolFirst, "BeJewel", &BeJewel},
    {2203, F::kPickToolFirst, "NotJewel", &NotJewel},
    {2300, F::kPickToolFirst, "SetSuperSubtractor", &SetSuperSubtractor},
    {2301, F::kPickToolFirst, "ClearSuperSubtractor", &ClearSuperSubtractor},
    {2400, F::kPickToolFirst, "SetDeformable", &SetDeformable},
    {2401, F::kPickToolFirst, "SetNonDeformable", &SetNonDeformable},
    {2500, F::kWorkerFirst, "ObjectLayersCommand", &ObjectLayersCommand},
    {2600, F::kWorkerFirst, "MaterialCommand", &MaterialCommand},
    {2601, F::kWorkerFirst, "EditMaterialCommand", &EditMaterialCommand},
    // View: settings, render modes, orientations and layouts
    {3000, F::kWorkerFirst, "BackgroundImageCommand", &BackgroundImageCommand},
    {3001, F::kWorkerFirst, "GridSettingCommand", &GridSettingCommand},
    {3002, F::kWorkerFirst, "ToggleFineSnap", &ToggleFineSnap},
    {3100, F::kView, "COrvaView::OnQuickWireFrame", &COrvaView::OnQuickWireFrame},
    {3101, F::kView, "COrvaView::OnNormalWireFrame", &COrvaView::OnNormalWireFrame},
    {3102, F::kView, "COrvaView::OnMeshWireFrame", &COrvaView::OnMeshWireFrame},
    {3103, F::kView, "COrvaView::OnFastShading", &COrvaView::OnFastShading},
    {3104, F::kView, "COrvaView::OnShadingInColor", &COrvaView::OnShadingInColor},
    {3105, F::kView, "COrvaView::OnRendering", &COrvaView::OnRendering},
    {3201, F::kView, "COrvaView::OnFrontView", &COrvaView::OnFrontView},
    {3202, F::kView, "COrvaView::OnRightView", &COrvaView::OnRightView},
    {3203, F::kView, "COrvaView::OnTopView", &COrvaView::OnTopView},
    {3204, F::kView, "COrvaView::OnBackView", &COrvaView::OnBackView},
    {3205, F::kView, "COrvaView::OnLeftView", &COrvaView::OnLeftView},
    {3206, F::kView, "COrvaView::OnBottomView", &COrvaView::OnBottomView},
    {3200, F::kView, "COrvaView::On3DView", &COrvaView::On3DView},
    {3310, F::kView, "TileTwoViews", &COrvaView::TileTwoViews},
    {3311, F::kView, "TileTwoViews", &COrvaView::TileTwoViews},
    {3300, F::kView, "COrvaView::OnFourViews", &COrvaView::OnFourViews},
    {3301, F::kView, "COrvaView::OnFourBackViews", &COrvaView::OnFourBackViews},
    // View: pan, zoom, flip, roll, reset and a new window like this one
    {3400, F::kView, "COrvaView::OnPanUp", &COrvaView::OnPanUp},
    {3401, F::kView, "COrvaView::OnPanDown", &COrvaView::OnPanDown},
    {3402, F::kView, "COrvaView::OnPanLeft", &COrvaView::OnPanLeft},
    {3403, F::kView, "COrvaView::OnPanRight", &COrvaView::OnPanRight},
    {3410, F::kView, "COrvaView::OnZoomIn", &COrvaView::OnZoomIn},
    {3411, F::kView, "COrvaView::OnZoomOut", &COrvaView::OnZoomOut},
    {3412, F::kView, "StartZoomBox", &StartZoomBox},
    {3413, F::kView, "ZoomAllCommand", &ZoomAllCommand},
    {3414, F::kView, "COrvaView::OnZoomOneToOne", &COrvaView::OnZoomOneToOne},
    {3415, F::kWorkerFirst, "ZoomCalibrationCommand", &ZoomCalibrationCommand},
    {3420, F::kView, "COrvaView::OnFlipUp", &COrvaView::OnFlipUp},
    {3421, F::kView, "COrvaView::OnFlipDown", &COrvaView::OnFlipDown},
    {3422, F::kView, "COrvaView::OnFlipLeft", &COrvaView::OnFlipLeft},
    {3423, F::kView, "COrvaView::OnFlipRight", &COrvaView::OnFlipRight},
    {3430, F::kView, "COrvaView::OnRollLeft", &COrvaView::OnRollLeft},
    {3431, F::kView, "COrvaView::OnRollRight", &COrvaView::OnRollRight},
    {3440, F::kView, "COrvaView::OnResetView", &COrvaView::OnResetView},
    {3441, F::kView, "COrvaView::OnNewViewSameOrientation", &COrvaView::OnNewViewSameOrientation},
    // Pick
    {3600, F::kAlone, "ReturnToPickTool", &ReturnToPickTool},
    {3601, F::kWorkerFirst, "PickCvCommand", &PickCvCommand},
    {3602, F::kWorkerFirst, "PickTLineCommand", &PickTLineCommand},
    {3610, F::kPickToolFirst, "SelectAllObjects", &SelectAllObjects},
    {3611, F::kPickToolFirst, "SelectCurves", &SelectCurves},
    {3612, F::kPickToolFirst, "SelectSurfaces", &SelectSurfaces},
    {3613, F::kPickToolFirst, "SelectBooleans", &SelectBooleans},
    {3614, F::kPickToolFirst, "SelectBlocks", &SelectBlocks},
    {3615, F::kPickToolFirst, "SelectJewels", &SelectJewels},
    {3617, F::kPickToolFirst, "SelectFacetObjects", &SelectFacetObjects},
    {3616, F::kPickToolFirst, "SelectTLines", &SelectTLines},
    // Copy
    {4000, F::kPickToolFirst, "CutPasteCommand", &CutPasteCommand},
    {4100, F::kPickToolFirst, "CopyFlip90Up", &CopyFlip90Up},
    {4103, F::kPickToolFirst, "CopyFlip90Down", &CopyFlip90Down},
    {4102, F::kPickToolFirst, "CopyFlip90Left", &CopyFlip90Left},
    {4101, F::kPickToolFirst, "CopyFlip90Right", &CopyFlip90Right},
    {4011, F::kPickToolFirst, "CopyToHideCommand", &CopyToHideCommand},
    {4001, F::kPickToolFirst, "VerticalMirrorCopyCommand", &VerticalMirrorCopyCommand},
    {4002, F::kPickToolFirst, "HorizontalMirrorCopyCommand", &HorizontalMirrorCopyCommand},
    {4003, F::kPickToolFirst, "Revolve180CopyCommand", &Revolve180CopyCommand},
    {4004, F::kPickToolFirst, "CycleCopyCommand", &CycleCopyCommand},
    {4005, F::kWorkerFirst, "ExtendCopyCommand", &ExtendCopyCommand},
    {4006, F::kWorkerFirst, "RevolveCopyCommand", &RevolveCopyCommand},
    {4010, F::kWorkerFirst, "TransformCopyCommand", &TransformCopyCommand},
    // Deform: the transforms
    {5000, F::kPickToolFirst, "MoveCommand", &MoveCommand},
    {5001, F::kPickToolFirst, "SizeCommand", &SizeCommand},
    {5002, F::kPickToolFirst, "FlipCommand", &FlipCommand},
    {5003, F::kPickToolFirst, "RollCommand", &RollCommand},
    {5010, F::kWorkerFirst, "ObjectAxisCommand", &ObjectAxisCommand},
    {5105, F::kWorkerFirst, "TransformCommand", &TransformCommand},
    {5101, F::kPickToolFirst, "Flip90Up", &Flip90Up},
    {5102, F::kPickToolFirst, "Flip90Down", &Flip90Down},
    {5103, F::kPickToolFirst, "Flip90Left", &Flip90Left},
    {5104, F::kPickToolFirst, "Flip90Right", &Flip90Right},
    // Deform: the deformations
    {6000, F::kWorkerFirst, "BendCommand", &BendCommand},
    {6001, F::kWorkerFirst, "BendTwoSidesCommand", &BendTwoSidesCommand},
    {6002, F::kWorkerFirst, "TaperCommand", &TaperCommand},
    {6003, F::kWorkerFirst, "TaperTwoSidesCommand", &TaperTwoSidesCommand},
    {6004, F::kWorkerFirst, "ScaledTaperCommand", &ScaledTaperCommand},
    {6005, F::kWorkerFirst, "ScaledTaperTwoSidesCommand", &ScaledTaperTwoSidesCommand},
    {6006, F::kWorkerFirst, "SkewCommand", &SkewCommand},
    {6007, F::kWorkerFirst, "SkewTwoSidesCommand", &SkewTwoSidesCommand},
    {6008, F::kWorkerFirst, "TwistCommand", &TwistCommand},
    {6009, F::kWorkerFirst, "SkewTwistCommand", &SkewTwistCommand},
    {6010, F::kWorkerFirst, "WhirlCommand", &WhirlCommand},
    {6100, F::kWorkerFirst, "UvMapCommand", &UvMapCommand},
    {6101, F::kWorkerFirst, "ProjectMappingCommand", &ProjectMappingCommand},
    // Curve
    {7000, F::kWorkerFirst, "SimpleCurveCommand", &SimpleCurveCommand},
    {7001, F::kWorkerFirst, "VerticalMirrorCurveCommand", &VerticalMirrorCurveCommand},
    {7002, F::kWorkerFirst, "HorizontalMirrorCurveCommand", &HorizontalMirrorCurveCommand},
    {7003, F::kWorkerFirst, "Revolve180CurveCommand", &Revolve180CurveCommand},
    {7004, F::kWorkerFirst, "CycleCurveCommand", &CycleCurveCommand},
    {7005, F::kWorkerFirst, "ExtendCurveCommand", &ExtendCurveCommand},
    {7006, F::kWorkerFirst, "RevolveCurveCommand", &RevolveCurveCommand},
    {7010, F::kWorkerFirst, "TransformCurveCommand", &TransformCurveCommand},
    {7011, F::kWorkerFirst, "SketchCurveCommand", &SketchCurveCommand},
    {7020, F::kWorkerFirst, "LineCommand", &LineCommand},
    {7021, F::kWorkerFirst, "CircleCommand", &CircleCommand},
    {7022, F::kWorkerFirst, "PolygonCommand", &PolygonCommand},
    {7023, F::kWorkerFirst, "HelixCommand", &HelixCommand},
    {7100, F::kWorkerFirst, "CloseCurveCommand", &CloseCurveCommand},
    {7101, F::kWorkerFirst, "OpenCurveCommand", &OpenCurveCommand},
    {7102, F::kPickToolFirst, "ReverseCurveCommand", &ReverseCurveCommand},
    {7103, F::kWorkerFirst, "DivideCurvesCommand", &DivideCurvesCommand},
    {7104, F::kPickToolFirst, "JoinCurvesCommand", &JoinCurvesCommand},
    {7105, F::kPickToolFirst, "SplitCurveCommand", &SplitCurveCommand},
    {7106, F::kPickToolFirst, "OffsetCurveCommand", &OffsetCurveCommand},
    {7107, F::kPickToolFirst, "InBetweenCurveCommand", &InBetweenCurveCommand},
    {7108, F::kPickToolFirst, "CurveLengthCommand", &CurveLengthCommand},
    {7200, F::kPickToolFirst, "RestoreRemovedCurves", &RestoreRemovedCurves},
    // Curve > Adjust
    {7030, F::kWorkerFirst, "AdjustSimpleCurveCommand", &AdjustSimpleCurveCommand},
    {7031, F::kWorkerFirst, "AdjustVerticalMirrorCurveCommand", &AdjustVerticalMirrorCurveCommand},
    {7032, F::kWorkerFirst, "AdjustHorizontalMirrorCurveCommand", &AdjustHorizontalMirrorCurveCommand},
    {7033, F::kWorkerFirst, "AdjustRevolve180CurveCommand", &AdjustRevolve180CurveCommand},
    {7034, F::kWorkerFirst, "AdjustCycleCurveCommand", &AdjustCycleCurveCommand},
    {7035, F::kWorkerFirst, "AdjustExtendCurveCommand", &AdjustExtendCurveCommand},
    {7036, F::kWorkerFirst, "AdjustRevolveCurveCommand", &AdjustRevolveCurveCommand},
    {7040, F::kWorkerFirst, "AdjustTransformCurveCommand", &AdjustTransformCurveCommand},
    // Surface and its V-Curves
    {8000, F::kWorkerFirst, "ExtendSurfaceCommand", &ExtendSurfaceCommand},
    {8001, F::kWorkerFirst, "VerticalRevolveSurface", &VerticalRevolveSurface},
    {8002, F::kWorkerFirst, "HorizontalRevolveSurface", &HorizontalRevolveSurface},
    {8003, F::kWorkerFirst, "TransformSurfaceCommand", &TransformSurfaceCommand},
    {8004, F::kWorkerFirst, "LoftCommand", &LoftCommand},
    {8005, F::kWorkerFirst, "PipeSurfaceCommand", &PipeSurfaceCommand},
    {8006, F::kWorkerFirst, "RailSurfaceCommand", &RailSurfaceCommand},
    {8010, F::kPickToolFirst, "CreateCylinder", &CreateCylinder},
    {8011, F::kPickToolFirst, "CreateCone", &CreateCone},
    {8012, F::kPickToolFirst, "CreateSphere", &CreateSphere},
    {8100, F::kPickToolFirst, "CloseSurfacesU", &CloseSurfacesU},
    {8101, F::kPickToolFirst, "OpenSurfacesU", &OpenSurfacesU},
    {8102, F::kPickToolFirst, "ReverseSurfacesU", &ReverseSurfacesU},
    {8120, F::kWorkerFirst, "DivideSurfaceCommand", &DivideSurfaceCommand},
    {8121, F::kWorkerFirst, "SurfaceStepCommand", &SurfaceStepCommand},
    {8122, F::kPickToolFirst, "SwapSurfacesUV", &SwapSurfacesUV},
    {8123, F::kPickToolFirst, "FlipNormals", &FlipNormals},
    {8124, F::kPickToolFirst, "OffsetSurfaceCommand", &OffsetSurfaceCommand},
    {8110, F::kPickToolFirst, "CloseSurfacesV", &CloseSurfacesV},
    {8111, F::kPickToolFirst, "OpenSurfacesV", &OpenSurfacesV},
    {8112, F::kPickToolFirst, "ReverseSurfacesV", &ReverseSurfacesV},
    // Misc
    {9000, F::kPickToolFirst, "UnionCommand", &UnionCommand},
    {9001, F::kPickToolFirst, "IntersectCommand", &IntersectCommand},
    {9002, F::kWorkerFirst, "SubtractCommand", &SubtractCommand},
    {9003, F::kPickToolFirst, "DisBooleanCommand", &DisBooleanCommand},
    {9004, F::kPickToolFirst, "ShowSubtractorsCommand", &ShowSubtractorsCommand},
    {9005, F::kPickToolFirst, "HideSubtractorsCommand", &HideSubtractorsCommand},
    {9010, F::kWorkerFirst, "BlockCommand", &BlockCommand},
    {9030, F::kWorkerFirst, "JewelCommand", &JewelCommand},
    {9020, F::kPickToolFirst, "FlatShadedCommand", &FlatShadedCommand},
    {9021, F::kPickToolFirst, "SmoothShadedCommand", &SmoothShadedCommand},
    {9022, F::kPickToolFirst, "FlipFacetNormalsCommand", &FlipFacetNormalsCommand},
    {9023, F::kPickToolFirst, "ExtendFacetCommand", &ExtendFacetCommand},
    {9040, F::kWorkerFirst, "TextCommand", &TextCommand},
    {9041, F::kWorkerFirst, "TLineCommand", &TLineCommand},
    {9100, F::kWorkerFirst, "RenderToFileCommand", &RenderToFileCommand},
    {9110, F::kWorkerFirst, "CutIntoSlicesCommand", &CutIntoSlicesCommand},
    {9111, F::kWorkerFirst, "ShowSlicesCommand", +[] { ShowSlicesCommand(); }},
    {9120, F::kWorkerFirst, "NcProgramCommand", &NcProgramCommand},
    {9121, F::kWorkerFirst, "ShowNcPathCommand", &ShowNcPathCommand},
    {9200, F::kWorkerFirst, "WeightCommand", &WeightCommand},
    {9201, F::kPickToolFirst, "VolumeCommand", &VolumeCommand},
    {9202, F::kPickToolFirst, "CenterOfGravityCommand", &CenterOfGravityCommand},
    {9300, F::kWorkerFirst, "MeasureDistanceCommand", &MeasureDistanceCommand},
    {9031, F::kWorkerFirst, "CountRoundJewelsCommand", &CountRoundJewelsCommand},
    {9301, F::kWorkerFirst, "RingSizeCommand", &RingSizeCircleCommand},
    {9131, F::kPickToolFirst, "OneSideStl3AxisCommand", &OneSideStl3AxisCommand},
    {9132, F::kPickToolFirst, "OneSideStlRotaryCommand", &OneSideStlRotaryCommand},
    {9130, F::kPickToolFirst, "StlOutputCommand", &StlOutputCommand},
    // File > Export/Print 3D to: the outside programs
    {1006, F::kPickToolFirst, "ImportCimagraphiGeometry", &ImportCimagraphiGeometry},
    {1005, F::kPickToolFirst, "ImportCimagraphiSurface", &ImportCimagraphiSurface},
    {1008, F::kPickToolFirst, "ExportCimagraphiGeometry", &ExportCimagraphiGeometry},
    {1007, F::kPickToolFirst, "ExportCimagraphiSurface", &ExportCimagraphiSurface},
    {1009, F::kPickToolFirst, "SendToDeskProto", &SendToDeskProto},
    {1010, F::kPickToolFirst, "SendToObjetStudio", &SendToObjetStudio},
    {1011, F::kPickToolFirst, "SendToPerfactory", &SendToPerfactory},
}};

using M = MarkSource;

constexpr std::array<ViewUpdateRow, 15> kViewMarks = {{
    {3100, M::kRenderMode, 10},  {3101, M::kRenderMode, 0},    {3102, M::kRenderMode, 20},
    {3103, M::kRenderMode, 100}, {3104, M::kRenderMode, 300},  {3105, M::kRenderMode, 400},
    {3200, M::kOrientation, 0},  {3201, M::kOrientation, 1},   {3202, M::kOrientation, 2},
    {3203, M::kOrientation, 3},  {3204, M::kOrientation, 4},   {3205, M::kOrientation, 5},
    {3206, M::kOrientation, 6},  {3002, M::kFineSnap, 0},      {5010, M::kObjectAxis, 0},
}};

bool MarkOn(const COrvaView& view, const ViewUpdateRow& row) {
  switch (row.source) {
    case MarkSource::kRenderMode:
      return view.renderMode == row.value;
    case MarkSource::kOrientation:
      return view.orientation == row.value;
    case MarkSource::kFineSnap:
      return IsFineSnap();
    case MarkSource::kObjectAxis:
      return g_transformReference != 0;
  }
  return false;
}

// The handler of one row; empty when the row has no worker.
std::function<void()> MakeHandler(COrvaView& view, const ViewCommandRow& row) {
  std::function<void()> work;
  if (auto* function = std::get_if<void (*)()>(&row.worker)) {
    work = *function;
  } else if (auto* member = std::get_if<void (COrvaView::*)()>(&row.worker)) {
    work = [&view, m = *member] { (view.*m)(); };
  } else if (auto* layout = std::get_if<void (COrvaView::*)(int)>(&row.worker)) {
    work = [&view, m = *layout, id = row.id] { (view.*m)(id); };
  }
  if (!work) return {};
  switch (row.form) {
    case CommandForm::kPickToolFirst:
      return [work] {
        ReturnToPickTool();
        work();
        SetToolCursor();
      };
    case CommandForm::kWorkerFirst:
      return [work] {
        work();
        SetToolCursor();
      };
    case CommandForm::kView:
    case CommandForm::kAlone:
      return work;
  }
  return {};
}

}  // namespace

std::span<const ViewCommandRow> ViewCommandTable() { return kViewCommands; }
std::span<const ViewUpdateRow> ViewUpdateTable() { return kViewMarks; }

void InstallViewCommands(COrvaView& view, std::span<const ViewCommandRow> rows) {
  for (const ViewCommandRow& row : rows)
    if (std::function<void()> handler = MakeHandler(view, row)) view.MapCommand(row.id, std::move(handler));
  for (const ViewUpdateRow& row : kViewMarks)
    view.MapUpdate(row.id, [&view, row](CommandUI& ui) { ui.SetCheck(MarkOn(view, row)); });
}
