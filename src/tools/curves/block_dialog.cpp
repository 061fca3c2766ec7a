/*
 * Collects the end shapes, radius and thickness of a block and passes them to the block maker
 * together with the current view's axes. One dialog object serves the whole run and keeps its
 * entries as typed text, so the numbers are converted only after OK, by ReadBlockDialogValues.
 * BlockCommand runs these steps in order: dialog, return to the Pick tool, reading, creation.
 */
#include "tools/curves/block_dialog.h"

#include "app/dialog_texts.h"
#include "model/block_makers.h"
#include "platform/program_state.h"
#include "tools/kit/tool_services.h"
#include "tools/kit/view_frame.h"
#include "view/current_view.h"

namespace {

RunDialog<CBlockDialog, StateLayer::kTools> g_blockDialog;

// The radius and the thickness: left empty (as the dialog first opens) they are 0, else the whole
// text must be a number.
void CheckBlockNumber(DataExchange& dx, int id, const std::string& text) {
  // Text of only spaces and tabs counts as empty and skips the number check.
  if (text.find_first_not_of(" \t") != std::string::npos) dx.CheckFloat(id, text);
}

// Text that yields no number becomes 0, in line with the empty field that the check lets through.
float BlockNumber(const std::string& text) { return static_cast<float>(ReadTypedNumber(text).value_or(0.0)); }

}  // namespace

// The template is built by a lambda because the base class needs it before any member of this
// class exists.
CBlockDialog::CBlockDialog() : Dialog([] {
  DialogTemplate t;
  t.id = kBlockDialogId;
  t.cx = 200;
  t.cy = 130;
  t.caption = "Create Block from curves";
  t.Add(ControlKind::kStatic, 1801, "Front End", 7, 7, 80, 10);
  t.Add(ControlKind::kStatic, 1802, "Back End", 100, 7, 80, 10);
  // The order fixes the meaning of the radio values: 0 sharp, 1 fillet, 2 chamfer. Button ids run
  // on from each group's first, and the rows sit at y 20, 34 and 48.
  const char* ends[] = {"Sharp", "Fillet", "Chamfer"};
  // Each radio group runs in template order from its first button: the front group, then the back.
  for (int group = 0; group < 2; ++group)
    for (int i = 0; i < 3; ++i)
      t.Add(ControlKind::kRadioButton, (group == 0 ? kBlockFrontRadioId : kBlockBackRadioId) + i, ends[i],
            group == 0 ? 7 : 100, 20 + 14 * i, 80, 12, i == 0 ? (kStyleGroup | kStyleTabStop) : 0u);
  t.Add(ControlKind::kStatic, 1803, "Fillet/Chamfer radius", 7, 68, 90, 10);
  // The group style here ends the back end's radio group, which would otherwise run on into the
  // edits.
  t.Add(ControlKind::kEdit, kBlockRadiusEditId, "", 100, 66, 60, 12, kStyleBorder | kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kStatic, 1804, "Block thickness", 7, 86, 90, 10);
  t.Add(ControlKind::kEdit, kBlockThicknessEditId, "", 100, 84, 60, 12, kStyleBorder | kStyleTabStop);
  AddOkCancelButtons(t, 40, 108);
  return t;
}()) {}

bool CBlockDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // Replaces the template's English texts with UI strings; matching front and back buttons share
  // one string.
  SetDialogTexts(*this, 30200,
                 {{kIdOk, 1},
                  {kIdCancel, 2},
                  {1801, 30201},
                  {1802, 30202},
                  {kBlockFrontRadioId, 30203},
                  {kBlockBackRadioId, 30203},
                  {kBlockFrontRadioId + 1, 30204},
                  {kBlockBackRadioId + 1, 30204},
                  {kBlockFrontRadioId + 2, 30205},
                  {kBlockBackRadioId + 2, 30205},
                  {1803, 30206},
                  {1804, 30207}});
  return true;
}

void CBlockDialog::DoDataExchange(DataExchange& dx) {
  // Each text is exchanged before its check, so the check sees what the user has just typed.
  dx.Text(kBlockRadiusEditId, radiusText);
  CheckBlockNumber(dx, kBlockRadiusEditId, radiusText);
  dx.Text(kBlockThicknessEditId, thicknessText);
  CheckBlockNumber(dx, kBlockThicknessEditId, thicknessText);
  dx.Radio(kBlockFrontRadioId, frontEnd);
  dx.Radio(kBlockBackRadioId, backEnd);
}

CBlockDialog& BlockDialog() { return g_blockDialog.Get(); }

bool BlockDialogModal() { return BlockDialog().DoModal() == kIdOk; }

// Reads the fields the last exchange left in the shared dialog, so it belongs after a run that
// ended with OK.
BlockDialogValues ReadBlockDialogValues() {
  const CBlockDialog& d = BlockDialog();
  BlockDialogValues values;
  values.frontEnd = d.frontEnd;
  values.backEnd = d.backEnd;
  values.radius = BlockNumber(d.radiusText);
  values.thickness = BlockNumber(d.thicknessText);
  return values;
}

void BlockCommand() {
  // Anything but OK leaves the current tool and the design as they are.
  if (!BlockDialogModal()) return;
  ReturnToPickTool();
  const BlockDialogValues values = ReadBlockDialogValues();
  const ViewFrame frame = ViewFrame::OfCurrentView();
  CreateBlockFromCurves(values.frontEnd, values.backEnd, values.radius, values.thickness, frame.horizontal,
                        frame.vertical, frame.depth);
}
