// Dialogs on Qt: a QDialog with a widget per control built from the dialog's template and kept in
// step with the control state; what the user does goes back through the dialog's OnUser* entry points
// (which queue the notifications for the framework's loop). The common dialogs are QColorDialog,
// QFontDialog and QFileDialog.
#pragma once

#include <QObject>
#include <QStringList>
#include <QWidget>
#include <map>

#include "platform/dialog.h"

class QDialog;

class QtDialogBackend : public DialogBackend {
 public:
  QtDialogBackend();
  ~QtDialogBackend() override;

  void OnDialogCreated(Dialog& d) override;
  void OnDialogShown(Dialog& d) override;
  void OnDialogDestroyed(Dialog& d) override;
  void OnDialogChanged(Dialog& d) override;
  void OnControlChanged(Dialog& d, DialogControl& c, ControlChange what) override;
  void OnFocusChanged(Dialog& d, int id) override;
  bool WaitForDialogInput(Dialog& d, int timeoutMs) override;
  std::optional<uint32_t> ChooseColour(uint32_t initial, uint32_t customColours[16]) override;
  std::optional<FontDescription> ChooseFont(const FontDescription& initial, bool trueTypeOnly) override;
  std::optional<std::string> BrowseForFolder(const std::string& title, const std::string& initial) override;

  // The toolkit dialog of a dialog (tests), null when it has none.
  QDialog* WidgetOf(const Dialog& d) const;
  // The widget of a control.
  static QWidget* ControlWidget(const DialogControl& c) { return static_cast<QWidget*>(c.peer); }

  bool syncing = false;  // true while the program's changes are written into the widgets

 private:
  void Sync(Dialog& d, DialogControl& c);
  // The control's own font, else the dialog's.
  static void ApplyControlFont(const DialogControl& c);
  std::map<const Dialog*, QDialog*> dialogs_;
};

// The framework's filter list as QFileDialog name filters (common_dialogs.h).
QStringList QtNameFilters(const std::string& filter);
// The program's open and save dialog (QtBackend::FileDialog shows it): Qt's own file dialog over the
// main window with the program's filters; `filterIndex` counts from 1 and comes back as chosen.
// Nothing when cancelled.
std::optional<std::string> RunQtFileDialog(const FileDialogRequest& request, int& filterIndex);
