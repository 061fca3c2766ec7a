/*
 * Keeps the colour in the swatch itself and mirrors it to the control once attached, so SetColour
 * works before the dialog's window is set up.
 */
#include "app/color_swatch_button.h"

#include "app/shell.h"
#include "platform/dialog.h"

void CColorSwatchButton::Attach(Dialog& dialog, int id) {
  dialog_ = &dialog;
  id_ = id;
  dialog.SetColour(id, colour_);
}

void CColorSwatchButton::SetColour(uint32_t colour) {
  colour_ = colour;
  if (dialog_) dialog_->SetColour(id_, colour_);
}

bool CColorSwatchButton::PickColor() {
  const int32_t chosen = PickColour(colour_);
  if (chosen == -1) return false;
  SetColour(static_cast<uint32_t>(chosen));
  return true;
}
