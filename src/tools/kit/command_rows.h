// A row of the view's command table: a command id, how its handler runs, and its worker. Each family
// of tools hands its rows as one span (`DeformRows()` in deform/deform_rows.h, and so on), which the
// application gathers into the one table every view's command map is made from
// (app/view_commands.h).
//
// A handler does no work of its own: by its form it returns to the Pick tool first or not, calls its
// one worker with no arguments and then shows the cursor of the tool that is active; the view's own
// commands and Pick, Undo, Redo and Language call their worker alone. A row whose worker is not part
// of the program yet is left out of the map, so the framework greys its menu item and toolbar button
// and its hotkey does nothing.
#pragma once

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
