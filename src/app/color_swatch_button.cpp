#include "app/color_swatch_button.h"

#include "platform/common_dialogs.h"
#include "platform/dialog.h"

uint32_t g_swatchCustomColours[16] = {
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
};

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
  std::optional<uint32_t> chosen = ChooseColour(colour_, g_swatchCustomColours);
  if (!chosen) return false;
  SetColour(*chosen);
  return true;
}
