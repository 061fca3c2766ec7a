// Dialog texts in the active language: the caption and each control's text by UI string id.
#pragma once

#include <initializer_list>
#include <utility>

class Dialog;

// One control and the UI string it shows.
using ControlText = std::pair<int, int>;  // {control id, UI string id}

// The caption (UI string `captionId`) and the texts of the controls, fetched now.
void SetDialogTexts(Dialog& dialog, int captionId, std::initializer_list<ControlText> texts);
