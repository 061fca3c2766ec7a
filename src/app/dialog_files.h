// The file buttons of the app's dialogs: the prompt for the file, then its reading or writing, with
// the messages the user sees when the file cannot be opened, is not one of its kind or cannot be
// written.
#pragma once

#include <string>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/record_stream.h"

// Asks for a file to read (the filter choice kept in filterIndex) and hands it, open, to read, which
// says whether the file was one of its kind. The user is told when the file cannot be opened or read
// refuses it. False when nothing was read.
template <class Read>
bool ReadPromptedFile(int& filterIndex, const char* filter, Read read) {
  const char* name = PromptFileName(true, filterIndex, filter, nullptr, nullptr, nullptr);
  if (name == nullptr) return false;
  const std::string path = name;
  FileRecordStream file(path, "rb");
  if (!file.IsOpen()) {
    ShowMessage(GetUIString(10018));
    return false;
  }
  const bool accepted = read(file);
  file.Close();
  if (!accepted) {
    ShowMessage(GetUIString(10016));
    return false;
  }
  return true;
}

// Asks for a file to write (the filter choice kept in filterIndex) and hands its path to write, which
// says whether the whole file was written; the user is told when it was not.
template <class Write>
void WritePromptedFile(int& filterIndex, const char* filter, Write write) {
  const char* name = PromptFileName(false, filterIndex, filter, nullptr, nullptr, nullptr);
  if (name == nullptr) return;
  if (!write(std::string(name))) ShowWriteFailure();
}
