// The view's command map as data: one row per command the view receives (its handler's form and its
// worker) and one row per check mark, put into every view's command map by one dispatcher. The rows
// of the tools come from their families (tools/kit/command_rows.h says how a row runs); the application's
// own, the views' and those of the output side stand here.
#pragma once

#include <span>

#include "tools/kit/command_rows.h"

// What a check mark shows: the receiving view's render mode or orientation equal to the value, fine
// snapping on, or a transform reference other than the world origin.
enum class MarkSource { kRenderMode, kOrientation, kFineSnap, kObjectAxis };

struct ViewUpdateRow {
  int id;
  MarkSource source;
  int value;
};

// Every command of the view: the application's rows in the order of its menus, then each family's.
std::span<const ViewCommandRow> ViewCommandTable();
// The check marks (menu items and the toolbar buttons with the same ids).
std::span<const ViewUpdateRow> ViewUpdateTable();

// Maps the rows that have a worker, and every update row, into the view's command map; the
// handlers and marks act on this view. Another table (tests) may be given.
void InstallViewCommands(COrvaView& view, std::span<const ViewCommandRow> rows = ViewCommandTable());
