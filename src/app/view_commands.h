// The view's command map as data: one row per command the view receives (its handler's form and its
// worker) and one row per check mark, put into every view's command map by one dispatcher.
//
// A handler does no work of its own: by its form it returns to the Pick tool first or not, calls its
// one worker with no arguments and then shows the cursor of the tool that is active; the view's own
// commands and Pick, Undo, Redo and Language call their worker alone. A row whose worker is not part
// of the program yet is left out of the map, so the framework greys its menu item and toolbar button
// and its hotkey does nothing.
#pragma once

#include <span>
#include <variant>

class COrvaView;

// How a handler runs its worker.
enum class CommandForm {
  kPickToolFirst,  // back to the Pick tool, the worker, the active tool's cursor
  kWorkerFirst,    // the worker (it decides about the tools), the active tool's cursor
  kView,           // the view's own command: the worker alone; no tool change, no cursor
  kAlone,          // Pick, Undo, Redo and Language: the worker alone
};

// A worker: nothing yet (the row stays unmapped), a function, a member of the view receiving the
// command, or a member that is told which of its commands it runs.
using ViewCommandWorker =
    std::variant<std::monostate, void (*)(), void (COrvaView::*)(), void (COrvaView::*)(int)>;

struct ViewCommandRow {
  int id;
  CommandForm form;
  const char* workerName;
  ViewCommandWorker worker;
};

// What a check mark shows: the receiving view's render mode or orientation equal to the value, fine
// snapping on, or a transform reference other than the world origin.
enum class MarkSource { kRenderMode, kOrientation, kFineSnap, kObjectAxis };

struct ViewUpdateRow {
  int id;
  MarkSource source;
  int value;
};

// Every command of the view, in the order of its menus.
std::span<const ViewCommandRow> ViewCommandTable();
// The check marks (menu items and the toolbar buttons with the same ids).
std::span<const ViewUpdateRow> ViewUpdateTable();

// Maps the rows that have a worker, and every update row, into the view's command map; the
// handlers and marks act on this view. Another table (tests) may be given.
void InstallViewCommands(COrvaView& view, std::span<const ViewCommandRow> rows = ViewCommandTable());
