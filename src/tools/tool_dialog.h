// Tool dialogs: a modeless dialog that is also the base tool while it is open. Its Cancel ends the
// tool, which closes the window; the object itself goes later, never from inside its own handler.
#pragma once

#include "platform/dialog.h"
#include "tools/interactive_tool.h"

class CToolDialog : public Dialog, public CInteractiveTool {
 public:
  explicit CToolDialog(DialogTemplate tmpl);
  ~CToolDialog() override;

  // Opens the modeless window over the main window and makes the dialog the base tool.
  bool CreateToolWindow();
  // Ends the tool (Destroy with bit 0).
  void OnCancel() override;
  // Leaves the base slot and closes the window; with bit 0 the object is deleted at the next chance
  // (the next tool dialog, or the reset of the program's state).
  void Destroy(int flags) override;
};

// Refreshes every view of the current model: mode 0 toggles the tool feedback, mode 1 draws it over a
// fresh scene image. Until the views keep their scene images apart from the feedback, both redraw.
void RefreshAllViews(int mode);
