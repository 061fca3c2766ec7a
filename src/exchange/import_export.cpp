#include "exchange/import_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <string>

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
#include "platform/program_state.h"
#include "view/current_view.h"

const char kImportFilters[] = "DXF (*.dxf)|*.dxf|IGES (*.igs)|*.igs|STL (*.stl)|*.stl|";
const char kExportFilters[] =
    "DXF (*.dxf) 3DFace|*.dxf|DXF (*.dxf) PolyLine|*.dxf|DXF (*.dxf) Curves|*.dxf|IGES (*.igs)|*.igs|"
    "STL (*.stl) ASCII|*.stl|STL (*.stl) Binary|*.stl|Orvanite Viewer File (*.ozv)|*.ozv|";

int g_importFilterIndex = 0;
int g_exportFilterIndex = 0;

namespace {

constexpr int kMsgCannotWriteFile = 10015;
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

// Whether the chosen path names a file that can be opened for reading (a folder cannot).
bool CanOpenForReading(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  struct stat info;
  const bool isFolder = fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
  std::fclose(file);
  return !isFolder;
}

// The entry of a 1-based filter index; none outside the table.
template <class Entry, size_t N>
Entry EntryFor(const Entry (&table)[N], int index) {
  return index >= 1 && index <= static_cast<int>(N) ? table[index - 1] : nullptr;
}

// The 1-based filter of a '|'-separated list ("text|*.ext|...") whose pattern is the extension of
// the path's file name, compared without regard to case: `chosen` when its own pattern is, else the
// first such filter; `chosen` when the name has no extension or no filter has it.
int FilterIndexForExtension(const char* filters, const std::string& path, int chosen) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return chosen;
  const std::string wanted = "*" + path.substr(dot);
  auto same = [&](const std::string& pattern) {
    return pattern.size() == wanted.size() &&
           std::equal(pattern.begin(), pattern.end(), wanted.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  // The list alternates texts and patterns: the pattern of filter k is its (2k)th part.
  int first = 0;
  std::string list = filters;
  size_t start = 0;
  for (int part = 1; start < list.size(); ++part) {
    size_t end = list.find('|', start);
    if (end == std::string::npos) end = list.size();
    if (part % 2 == 0 && same(list.substr(start, end - start))) {
      const int index = part / 2;
      if (index == chosen) return chosen;
      if (first == 0) first = index;
    }
    start = end + 1;
  }
  return first != 0 ? first : chosen;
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
  if (!written) ShowMessage(GetUIString(kMsgCannotWriteFile));
  // What a written file lacks is said once, with how much it lacks.
  if (written && g_meshExportLeftOut > 0) ShowMessage(LeftOutSurfacesMessage(g_meshExportLeftOut));
}
