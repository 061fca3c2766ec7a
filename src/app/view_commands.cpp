/*
 * Turns rows of data into the handlers and check marks of a view. ViewCommandTable joins the rows
 * of kAppRows with those of the tool families; InstallViewCommands passes each row to MakeHandler,
 * which wraps the worker in the steps its form asks for, and maps the result under the row's id.
 * The marks take a separate path: each row of kViewMarks becomes a callback that asks MarkOn for
 * the state at that moment. Handlers of view methods and the mark callbacks hold a reference to
 * the view, so the view must outlive them.
 */
#include "app/view_commands.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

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
#include "tools/copy/copy_rows.h"
#include "tools/curves/curve_rows.h"
#include "tools/deform/deform_rows.h"
#include "tools/edit/edit_rows.h"
#include "tools/input/input_rows.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_services.h"
#include "tools/mapping/mapping_rows.h"
#include "tools/surfaces/surface_rows.h"
#include "tools/sweeps/sweep_rows.h"
#include "tools/transforms/transform_rows.h"
#include "tools/transforms/transform_tool.h"
#include "view/background_image.h"
#include "view/orva_view.h"

namespace {

// Undo and Redo are the active tool's: the Pick tools step the model, other tools their own work. A
// drag that runs ends first as its release would, so that the step it builds on is kept; its release
// may hand over to another tool, which then takes the Undo.
void UndoActiveTool() {
  EndActiveDragAsReleased();
  // The tool is asked for only after the drag has ended, since a pointer taken earlier could name
  // the tool that has just been left. Without a tool the command does nothing.
  if (CInteractiveTool* tool = GetTool(0)) tool->Undo();
}
// Needs the same order as UndoActiveTool: end the drag, then look up the tool.
void RedoActiveTool() {
  EndActiveDragAsReleased();
  if (CInteractiveTool* tool = GetTool(0)) tool->Redo();
}

using F = CommandForm;

// The application's own rows, the views' and the output side's; the tools' rows come from their
// families and follow these in the table.
constexpr std::array<ViewCommandRow, 70> kAppRows = {{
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
    // Misc
    {9023, F::kPickToolFirst, "ExtendFacetCommand", &ExtendFacetCommand},
    {9100, F::kWorkerFirst, "RenderToFileCommand", &RenderToFileCommand},
    {9110, F::kWorkerFirst, "CutIntoSlicesCommand", &CutIntoSlicesCommand},
    {9111, F::kWorkerFirst, "ShowSlicesCommand", +[] { ShowSlicesCommand(); }},
    {9120, F::kWorkerFirst, "NcProgramCommand", &NcProgramCommand},
    {9121, F::kWorkerFirst, "ShowNcPathCommand", &ShowNcPathCommand},
    {9200, F::kWorkerFirst, "WeightCommand", &WeightCommand},
    {9201, F::kPickToolFirst, "VolumeCommand", &VolumeCommand},
    {9202, F::kPickToolFirst, "CenterOfGravityCommand", &CenterOfGravityCommand},
    {9031, F::kWorkerFirst, "CountRoundJewelsCommand", &CountRoundJewelsCommand},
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

// The value is compared with the view's render mode or orientation; the fine snap and object axis
// rows carry a 0 that MarkOn does not read. A mark needs no command row in kAppRows, as 5010
// shows. Keep the array's size equal to the number of rows: a larger size would compile and add
// zeroed rows with the id 0.
constexpr std::array<ViewUpdateRow, 15> kViewMarks = {{
    {3100, M::kRenderMode, 10},  {3101, M::kRenderMode, 0},    {3102, M::kRenderMode, 20},
    {3103, M::kRenderMode, 100}, {3104, M::kRenderMode, 300},  {3105, M::kRenderMode, 400},
    {3200, M::kOrientation, 0},  {3201, M::kOrientation, 1},   {3202, M::kOrientation, 2},
    {3203, M::kOrientation, 3},  {3204, M::kOrientation, 4},   {3205, M::kOrientation, 5},
    {3206, M::kOrientation, 6},  {3002, M::kFineSnap, 0},      {5010, M::kObjectAxis, 0},
}};

// Works out one mark from the current state, so nothing has to be stored or kept in step when a
// mode changes. With renderMode 300 the row of 3104 is on and the other five render mode rows are
// off; a mode that no row lists leaves all six off.
bool MarkOn(const COrvaView& view, const ViewUpdateRow& row) {
  switch (row.source) {
    case MarkSource::kRenderMode:
      return view.renderMode == row.value;
    case MarkSource::kOrientation:
      return view.orientation == row.value;
    // Fine snapping and the transform reference are not read from the view, so these two marks
    // come out the same for every view.
    case MarkSource::kFineSnap:
      return IsFineSnap();
    case MarkSource::kObjectAxis:
      return g_transformReference != 0;
  }
  // Reached only by a source outside the enumeration. The switch has no default, which lets a
  // compiler warn when a new source is not handled.
  return false;
}

// The handler of one row; empty when the row has no worker.
std::function<void()> MakeHandler(COrvaView& view, const ViewCommandRow& row) {
  // Stays empty unless one of the three worker kinds below matches; a null function pointer leaves
  // it empty as well.
  std::function<void()> work;
  if (auto* function = std::get_if<void (*)()>(&row.worker)) {
    work = *function;
  } else if (auto* member = std::get_if<void (COrvaView::*)()>(&row.worker)) {
    // The member pointer is copied, because it belongs to a row that may be gone when the command
    // runs; the view is held by reference.
    work = [&view, m = *member] { (view.*m)(); };
  } else if (auto* layout = std::get_if<void (COrvaView::*)(int)>(&row.worker)) {
    // Passing the id lets one method serve several commands: 3310 and 3311 both name TileTwoViews,
    // which receives the id that was chosen.
    work = [&view, m = *layout, id = row.id] { (view.*m)(id); };
  }
  // This test has to come before the wrapping. A lambda around an empty function would itself
  // count as a handler, pass the check in InstallViewCommands and throw std::bad_function_call
  // when run.
  if (!work) return {};
  switch (row.form) {
    case CommandForm::kPickToolFirst:
      // The worker is captured by value, since the local variable ends with this call.
      // ReturnToPickTool comes first, so the worker starts after the tool change.
      return [work] {
        ReturnToPickTool();
        work();
        SetToolCursor();
      };
    case CommandForm::kWorkerFirst:
      // Here the worker starts with the tool that was active when the command came. SetToolCursor
      // follows it and so sees the state that the worker leaves behind.
      return [work] {
        work();
        SetToolCursor();
      };
    // Both forms run the bare worker, with no tool change and no cursor step. Undo and Redo depend
    // on this: a return to the Pick tool beforehand would replace the tool whose work they are to
    // step.
    case CommandForm::kView:
    case CommandForm::kAlone:
      return work;
  }
  return {};
}

}  // namespace

// The table is built on the first call and kept until the program ends, so the returned span stays
// valid and later calls give the same rows.
std::span<const ViewCommandRow> ViewCommandTable() {
  static const std::vector<ViewCommandRow> table = [] {
    std::vector<ViewCommandRow> rows(kAppRows.begin(), kAppRows.end());
    for (std::span<const ViewCommandRow> family :
         {EditRows(), InputRows(), CopyRows(), TransformRows(), DeformRows(), MappingRows(), CurveRows(),
          SurfaceRows(), SweepRows()})
      rows.insert(rows.end(), family.begin(), family.end());
    return rows;
  }();
  return table;
}
// The rows are a constant with static storage, so this span never goes stale.
std::span<const ViewUpdateRow> ViewUpdateTable() { return kViewMarks; }

// Another table replaces only the commands; the marks come from kViewMarks whatever rows are
// given. A row whose handler is empty is passed over and leaves the view's map untouched for its
// id.
void InstallViewCommands(COrvaView& view, std::span<const ViewCommandRow> rows) {
  for (const ViewCommandRow& row : rows)
    if (std::function<void()> handler = MakeHandler(view, row)) view.MapCommand(row.id, std::move(handler));
  // Each callback keeps its own copy of the row and reads the state only when it is called, so the
  // marks may be mapped before the view has its final mode or orientation.
  for (const ViewUpdateRow& row : kViewMarks)
    view.MapUpdate(row.id, [&view, row](CommandUI& ui) { ui.SetCheck(MarkOn(view, row)); });
}
