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

void CColorSwatchButton::DrawItem(DeviceContext& dc, const PixelRect& item, bool pressed) const {
  // The outline stays inside the button so that a pressed swatch does not paint over its neighbours.
  const int width = pressed ? 3 : 1;
  dc.FillRect(item, pressed ? 0xFFFFFFu : 0x000000u);
  const PixelRect inside{item.left + width, item.top + width, item.right - width, item.bottom - width};
  if (inside.left < inside.right && inside.top < inside.bottom) dc.FillRect(inside, colour_);
}
