/*
 * Asks how a pipe surface is to be made and starts the pipe tool with the answer. The dialog has
 * no OK button: each of its three section buttons reads the fields, stores its own number and
 * closes the dialog as accepted. The command then reads the choices back from the same shared
 * dialog object.
 */
#include "tools/sweeps/pipe_dialog.h"

#include "app/dialog_texts.h"
#include "app/ui_strings.h"
#include "platform/dialog_kit.h"
#include "tools/kit/tool_services.h"
#include "tools/sweeps/pipe_surface.h"

namespace {

RunDialog<CPipeSurfaceDialog, StateLayer::kTools> g_pipeSurfaceDialog;

}  // namespace

CPipeSurfaceDialog::CPipeSurfaceDialog()
    : Dialog([] {
        DialogTemplate t;
        t.id = kPipeDialogId;
        t.cx = 200;
        t.cy = 110;
        t.caption = "Pipe Surface";
        t.Add(ControlKind::kPushButton, kPipeOneSectionId, "One section", 7, 7, 80, 14, kStyleTabStop | kStyleGroup);
        t.Add(ControlKind::kPushButton, kPipeOneSectionId + 1, "Two sections", 7, 25, 80, 14, kStyleTabStop);
        t.Add(ControlKind::kPushButton, kPipeOneSectionId + 2, "Circular section", 7, 43, 80, 14, kStyleTabStop);
        t.Add(ControlKind::kComboDropList, kPipeSizeKindId, "", 97, 43, 62, 40, kStyleTabStop | kStyleGroup);
        t.Add(ControlKind::kEdit, kPipeSizeEditId, "", 162, 43, 31, 12, kStyleBorder | kStyleTabStop);
        t.Add(ControlKind::kRadioButton, kPipeDirectionRadioId, "Horizontal piping", 97, 7, 86, 12,
              kStyleGroup | kStyleTabStop);
        // The two radio buttons form one group, which ends at Cancel, the next control with the
        // group style.
        t.Add(ControlKind::kRadioButton, kPipeDirectionRadioId + 1, "Vertical piping", 97, 21, 86, 12);
        t.Add(ControlKind::kPushButton, kIdCancel, "Cancel", 75, 88, 50, 14, kStyleTabStop | kStyleGroup);
        return t;
      }()) {
  // The button ids are consecutive, so offsets 0, 1 and 2 give sections 1, 2 and 3.
  for (int k = 0; k < 3; ++k) MapClick(kPipeOneSectionId + k, [this, k] { TakeSection(k + 1); });
}

bool CPipeSurfaceDialog::OnInitDialog() {
  // The order of these two entries fixes what sizeKind means in PipeRadius. They are added before
  // the base class initialises, so that an index selected there finds its entry.
  AddString(kPipeSizeKindId, GetUIString(30505));
  AddString(kPipeSizeKindId, GetUIString(30506));
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 31100,
                 {{kIdCancel, 2},
                  {kPipeOneSectionId, 31101},
                  {kPipeOneSectionId + 1, 31102},
                  {kPipeOneSectionId + 2, 31103},
                  {kPipeDirectionRadioId, 31104},
                  {kPipeDirectionRadioId + 1, 31105}});
  return true;
}

void CPipeSurfaceDialog::DoDataExchange(DataExchange& dx) {
  dx.ComboIndex(kPipeSizeKindId, sizeKind);
  dx.Radio(kPipeDirectionRadioId, direction);
  dx.Float(kPipeSizeEditId, size);
}

void CPipeSurfaceDialog::TakeSection(int chosen) {
  // When the fields cannot be read, the dialog stays open and the earlier section is kept.
  if (!UpdateData(true)) return;
  section = chosen;
  EndDialog(kIdOk);
}

CPipeSurfaceDialog& PipeSurfaceDialog() { return g_pipeSurfaceDialog.Get(); }

// Index 1 takes the size as the radius, otherwise it is a diameter: 3 gives 3 or 1.5.
float PipeRadius(const CPipeSurfaceDialog& dialog) { return dialog.sizeKind == 1 ? dialog.size : dialog.size * 0.5f; }

void PipeSurfaceCommand() {
  CPipeSurfaceDialog& dialog = PipeSurfaceDialog();
  // Cancelling ends here, before the current tool is touched.
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  CreatePipeTool(dialog.section, dialog.direction, PipeRadius(dialog));
}
