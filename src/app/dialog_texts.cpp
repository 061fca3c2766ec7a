/*
 * Fetches the strings at each call, so a dialog opened after a language change shows the new
 * language.
 */
#include "app/dialog_texts.h"

#include "app/ui_strings.h"
#include "platform/dialog.h"

void SetDialogTexts(Dialog& dialog, int captionId, std::initializer_list<ControlText> texts) {
  dialog.SetCaption(GetUIString(captionId));
  for (const auto& [control, text] : texts) dialog.SetItemText(control, GetUIString(text));
}
