#include "exchange/import_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "app/progress.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "exchange/iges_reader.h"
#include "exchange/iges_writer.h"
#include "exchange/mesh_walk.h"
#include "exchange/stl_export.h"
#include "exchange/stl_reader.h"
#include "model/document_file.h"
#include "platform/common_dialogs.h"
#include "platform/file_reading.h"
#include "platform/program_state.h"
#include "view/current_view.h"

const char kImportFilters[] = "DXF (*.dxf)|*.dxf|IGES (*.igs;*.iges)|*.igs;*.iges|STL (*.stl)|*.stl|";
const char kExportFilters[] =
    "DXF (*.dxf) 3DFace|*.dxf|DXF (*.dxf) PolyLine|*.dxf|DXF (*.dxf) Curves|*.dxf|IGES (*.igs;*.iges)|*.igs;*.iges|"
    "STL (*.stl) ASCII|*.stl|STL (*.stl) Binary|*.stl|Orvanite Viewer File (*.ozv)|*.ozv|";

int g_importFilterIndex = 0;
int g_exportFilterIndex = 0;

namespace {

constexpr int kMsgCannotOpenFile = 10018;
constexpr const char* kExportingText = "Exporting...";

using Reader = void (*)(const std::string& path);
using Writer = bool (*)(CSceneObject* first, const std::string& path);

void ReadDxf(const std::string& path) { ReadDxfFile(path); }
void ReadIges(const std::string& path) { ReadIgesFile(path); }
void ReadStl(const std::string& path) { ReadStlFile(path); }
bool WriteDxfFaces(CSceneObject* first, const std::string& path) { return WriteDxf3DFace(first, path) != 0; }
bool WriteDxfMeshes(CSceneObject* first, const std::string& path) { return WriteDxfPolyline(first, path) != 0; }
bool WriteDxfPolylines(CSceneObject* first, const std::string& path) { return WriteDxfCurves(first, path) != 0; }
bool WriteViewer(CSceneObject* first, const std::string& path) { return ExportViewerFile(first, path) != 0; }

// By filter index, from 1.
const Reader kImportReaders[] = {ReadDxf, ReadIges, ReadStl};
const Writer kExportWriters[] = {WriteDxfFaces, WriteDxfMeshes, WriteDxfPolylines, WriteIgesFile,
                                 WriteStlAscii, WriteStlBinary, WriteViewer};

// Whether the chosen path names a plain file that can be opened for reading.
bool CanOpenForReading(const char* path) {
  const int fd = OpenFileDescriptorForReading(path);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// The entry of a 1-based filter index; none outside the table.
template <class Entry, size_t N>
Entry EntryFor(const Entry (&table)[N], int index) {
  return index >= 1 && index <= static_cast<int>(N) ? table[index - 1] : nullptr;
}

// The 1-based filter of a list whose patterns hold the extension of the path's file name, compared
// without regard to case: `chosen` when its own patterns do, else the first such filter; `chosen`
// when no filter has it.
int FilterIndexForExtension(const char* filters, const std::string& path, int chosen) {
  const std::vector<FileFilterEntry> entries = ParseFileFilter(filters);
  auto holds = [&](size_t entry) {
    const std::vector<std::string>& patterns = entries[entry].patterns;
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return NameHasPatternExtension(path, p); });
  };
  if (chosen >= 1 && static_cast<size_t>(chosen) <= entries.size() && holds(static_cast<size_t>(chosen) - 1))
    return chosen;
  for (size_t k = 0; k < entries.size(); ++k)
    if (holds(k)) return static_cast<int>(k) + 1;
  return chosen;
}

void ResetExchangeCommandState() {
  g_importFilterIndex = 0;
  g_exportFilterIndex = 0;
}
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, ResetExchangeCommandState);

}  // namespace

void ImportCommand() {
  const char* chosen = PromptFileName(true, g_importFilterIndex, kImportFilters, nullptr, nullptr, nullptr);
  if (!chosen) return;
  const std::string path = chosen;
  const Reader reader = EntryFor(kImportReaders, g_importFilterIndex);
  if (!reader) return;
  if (!CanOpenForReading(path.c_str())) {
    ShowMessage(GetUIString(kMsgCannotOpenFile));
    return;
  }
  BeginWaitCursor();
  reader(path);
  EndWaitCursor();
}

void ExportCommand() {
  const char* chosen = PromptFileName(false, g_exportFilterIndex, kExportFilters, nullptr, nullptr, nullptr);
  if (!chosen) return;
  const std::string path = chosen;
  // The list keeps the last type chosen, so a user who types ring.stl may not have looked at it: the
  // typed extension, when it is one of the list's types, says what the file is to be.
  g_exportFilterIndex = FilterIndexForExtension(kExportFilters, path, g_exportFilterIndex);
  CSceneObject* head = ObjectListHead();
  const Writer writer = EntryFor(kExportWriters, g_exportFilterIndex);
  if (!writer) return;
  BeginWaitCursor();
  g_meshExportLeftOut = 0;
  g_meshExportCancelled = false;
  bool written = false;
  {
    // The mesh and curve files show their progress over the objects and can be cancelled; a
    // cancelled export keeps whatever stood at the path.
    int objects = 0;
    for (CSceneObject* o = head; o; o = o->next) ++objects;
    CProgress progress(objects, kExportingText, 1);
    g_meshExportStep = [&progress] { return progress.Step(); };
    written = writer(head, path);
    g_meshExportStep = nullptr;
  }
  EndWaitCursor();
  const bool cancelled = g_meshExportCancelled;
  g_meshExportCancelled = false;
  if (cancelled) return;
  if (!written) ShowWriteFailure();
  // What a written file lacks is said once, with how much it lacks.
  if (written && g_meshExportLeftOut > 0) ShowMessage(LeftOutSurfacesMessage(g_meshExportLeftOut));
}
