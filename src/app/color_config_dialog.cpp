/*
 * Lets the user edit copies of four view colours and stores them only on OK.
 * ColorConfigurationCommand fills the swatches from g_settings before the window runs,
 * OnInitDialog binds them to their controls, and clicks or Reset then change the swatches alone.
 * Cancel therefore needs no undo: the edited copies go away with the dialog.
 */
#include "app/color_config_dialog.h"

#include "app/dialog_texts.h"
#include "app/settings.h"
#include "platform/dialog_kit.h"
#include "tools/kit/tool_services.h"

DialogTemplate ColorConfigDialogTemplate() {
  DialogTemplate t;
  t.id = kColorConfigDialogId;
  t.caption = "Color Configuration";
  t.cx = 176;
  t.cy = 67;
  // The labels carry ids of their own so that OnInitDialog can replace these English texts with UI
  // strings 30301 to 30304.
  t.Add(ControlKind::kStatic, 1801, "Background Color", 16, 10, 69, 8);
  t.Add(ControlKind::kStatic, 1802, "Axis Color", 16, 23, 69, 8);
  t.Add(ControlKind::kStatic, 1803, "Grid Color", 16, 36, 69, 8);
  t.Add(ControlKind::kStatic, 1804, "Picked Object Color", 16, 49, 69, 8);
  t.Add(ControlKind::kColourSwatch, kBackSwatchId, "", 88, 7, 23, 10, kStyleTabStop);
  t.Add(ControlKind::kColourSwatch, kAxisSwatchId, "", 88, 21, 23, 10, kStyleTabStop);
  t.Add(ControlKind::kColourSwatch, kGridSwatchId, "", 88, 35, 23, 10, kStyleTabStop);
  t.Add(ControlKind::kColourSwatch, kPickSwatchId, "", 88, 49, 23, 10, kStyleTabStop);
  AddOkCancelButtonsStacked(t, 123, 7, 17, 46, 14, false);
  t.Add(ControlKind::kPushButton, kResetColorsId, "Reset", 123, 45, 46, 14, kStyleTabStop);
  return t;
}

CColorConfigDialog::CColorConfigDialog() : Dialog(ColorConfigDialogTemplate()) {
  MapClick(kBackSwatchId, [this] { back.PickColor(); });
  MapClick(kAxisSwatchId, [this] { axis.PickColor(); });
  MapClick(kGridSwatchId, [this] { grid.PickColor(); });
  MapClick(kPickSwatchId, [this] { pick.PickColor(); });
  MapClick(kResetColorsId, [this] { OnReset(); });
}

bool CColorConfigDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 30300,
                 {{1801, 30301}, {1802, 30302}, {1803, 30303}, {1804, 30304}, {kIdOk, 1}, {kIdCancel, 2},
                  {kResetColorsId, 4}});
  // Attach shows the colour a swatch already holds, so the values set before DoModal appear here
  // without being passed again.
  back.Attach(*this, kBackSwatchId);
  axis.Attach(*this, kAxisSwatchId);
  grid.Attach(*this, kGridSwatchId);
  pick.Attach(*this, kPickSwatchId);
  return true;
}

// Changes the swatches only; g_settings keeps the old colours until OK, so a Cancel after Reset
// still discards everything.
void CColorConfigDialog::OnReset() {
  back.SetColour(g_defaultColors.back);
  axis.SetColour(g_defaultColors.axis);
  grid.SetColour(g_defaultColors.grid);
  pick.SetColour(g_defaultColors.pick);
}

void ColorConfigurationCommand() {
  CColorConfigDialog dialog;
  dialog.back.SetColour(g_settings.ColorBack);
  dialog.axis.SetColour(g_settings.ColorAxis);
  dialog.grid.SetColour(g_settings.ColorGrid);
  dialog.pick.SetColour(g_settings.ColorPick);
  if (dialog.DoModal() != kIdOk) return;
  g_settings.ColorBack = dialog.back.Colour();
  g_settings.ColorAxis = dialog.axis.Colour();
  g_settings.ColorGrid = dialog.grid.Colour();
  g_settings.ColorPick = dialog.pick.Colour();
  // Redrawn last, once all four settings hold their new values.
  RedrawAllViews();
}
