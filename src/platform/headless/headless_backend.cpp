/*
 * Each message box or file dialog is logged and recorded, then answered from the front of its
 * queue of scripted answers; with the queue empty it goes to onUnexpected and gets a default
 * answer.
 */
#include "platform/headless/headless_backend.h"

int HeadlessBackend::MessageBox(const std::string& text, const std::string& caption, int type) {
  log.push_back("message: " + text);
  messageBoxTexts.push_back(text);
  messageBoxCaptions.push_back(caption);
  if (!messageBoxAnswers.empty()) {
    int answer = messageBoxAnswers.front();
    messageBoxAnswers.pop_front();
    return answer;
  }
  if (onUnexpected) onUnexpected("unexpected message box: " + text);
  return (type & kMbTypeMask) == kMbOk ? kIdOk : kIdCancel;
}

std::optional<std::string> HeadlessBackend::FileDialog(const FileDialogRequest& request, int& filterIndex) {
  log.push_back(std::string("file dialog: ") + (request.open ? "open" : "save"));
  fileDialogs.push_back(request);
  fileDialogFilterIndexes.push_back(filterIndex);
  if (!fileDialogAnswers.empty()) {
    FileDialogAnswer answer = fileDialogAnswers.front();
    fileDialogAnswers.pop_front();
    // Cancel leaves the caller's filter alone, and so does 0: opened on 2, a path with filter 3
    // gives 3, a path with 0 keeps 2.
    if (answer.path && answer.filterIndex > 0) filterIndex = answer.filterIndex;
    return answer.path;
  }
  if (onUnexpected) onUnexpected(std::string("unexpected file dialog: ") + (request.open ? "open" : "save"));
  return std::nullopt;
}

bool HeadlessBackend::WaitForInput(int timeoutMs) {
  if (timeoutMs < 0) return false;
  // No real time passes: at 1, a wait of 250 makes TickCount 251.
  now += static_cast<uint32_t>(timeoutMs);
  return true;
}
