/*
 * Translates each host call into the matching framework call on the application it was constructed
 * with. It keeps only a reference, so the application must outlive it.
 */
#include "app/shell_host.h"

#include "platform/framework.h"

void FrameworkShellHost::ShowStatusText(const std::string& text) {
  // Without a main frame the text is dropped here; g_statusText still has it.
  if (MainFrame* f = app_.GetMainFrame()) f->SetMessageText(text);
}

int FrameworkShellHost::ShowMessage(const std::string& text, const std::string& caption) {
  return caption.empty() ? app_.MessageBox(text, kMbOk) : app_.MessageBox(text, caption, kMbOk);
}

std::optional<std::string> FrameworkShellHost::RunFileDialog(bool open, int& filterIndex, const std::string& filter,
                                                             const char* title, const char* initialName,
                                                             const char* initialFolder) {
  // A null title, name or folder leaves that field of the request at its default.
  FileDialogRequest request;
  request.open = open;
  request.filter = filter;
  if (title) request.title = title;
  if (initialName) request.initialName = initialName;
  if (initialFolder) request.initialFolder = initialFolder;
  // The overwrite question names the file that PromptFileName really returns.
  request.finalName = [filter](const std::string& path, int index) { return ApplyFilterExtension(path, filter, index); };
  // The request's callback owns a copy of the filter, so it does not depend on the caller's
  // string.
  return app_.FileDialog(request, filterIndex);
}

void FrameworkShellHost::SetWaitCursor(bool on) { SetWaitCursorShown(on); }

void FrameworkShellHost::SetCursorById(int cursorId) { SetCursorShape(cursorId); }

void FrameworkShellHost::PostCommand(int id) { app_.PostCommand(id); }

bool FrameworkShellHost::PollUserAbort() { return app_.PollUserAbort(); }
