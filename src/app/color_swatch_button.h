// A colour swatch: an owner-drawn button of a dialog that shows a colour and lets the user choose
// another one with the colour dialog.
#pragma once

#include <cstdint>

class Dialog;

class CColorSwatchButton {
 public:
  // Binds the swatch to the dialog's swatch control `id` and shows the swatch's colour there.
  void Attach(Dialog& dialog, int id);
  uint32_t Colour() const { return colour_; }
  // Stores the colour and shows it.
  void SetColour(uint32_t colour);
  // The colour dialog (PickColour) starting at the swatch's colour: on OK the swatch takes the chosen colour and
  // shows it at once (true); on Cancel it keeps its colour (false).
  bool PickColor();

 private:
  Dialog* dialog_ = nullptr;
  int id_ = 0;
  uint32_t colour_ = 0;
};
