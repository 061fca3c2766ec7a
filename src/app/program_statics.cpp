/*
 * Puts the program's global tables, settings and draw state to their start values on construction
 * and again, in the opposite order, on destruction, where the gem library is freed as well.
 */
#include "app/program_statics.h"

#include "app/hotkeys.h"
#include "app/layer_table.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/gem_library.h"
#include "model/type_registry.h"
#include "view/draw_context.h"

ProgramStatics::ProgramStatics() {
  ResetHotkeys();
  ResetLayerTable();
  ResetUIStrings();
  ResetSettings();
  RegisterObjectFactories();
  ResetDrawContext();
  g_statusText.clear();
}

ProgramStatics::~ProgramStatics() {
  g_statusText.clear();
  FreeGemLibrary(g_gemLibrary);
  ResetDrawContext();
  ResetSettings();
  ResetUIStrings();
  ResetLayerTable();
  ResetHotkeys();
}
