#include "model/document_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "model/type_registry.h"
#include "platform/safe_file.h"
#include "tools/kit/tool_services.h"

const char kDocumentSignature[17] = "QUILLERNSIGN0100";
const char kViewerMagic[19] = "OrvaniteViewer0100";

namespace {

constexpr uint8_t kRecordMarker = ':';
constexpr uint8_t kGroupMarker = '%';
constexpr uint8_t kDocumentEnd = '#';

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool Writable(const CSceneObject* object) { return object->state >= 0 && object->TypeCode() != 0; }

}  // namespace

int ReadObjectList(CSceneObject** headOut, ObjectListReadReport* report) {
  ObjectListReadReport seen;
  for (int i = 0; i < 16; ++i) {
    uint8_t byte = 0;
    if (ReadBytes(&byte, 1) != 1 || byte != static_cast<uint8_t>(kDocumentSignature[i])) return -1;
  }
  CSceneObject* head = nullptr;
  CSceneObject** tail = &head;
  int count = 0;
  for (;;) {
    uint8_t marker = 0;
    if (ReadBytes(&marker, 1) != 1) {  // the end of the input ends the list, perhaps early
      seen.noEndMark = true;
      break;
    }
    if (marker == kDocumentEnd || marker == 0xFF) break;
    if (marker != kRecordMarker && marker != kGroupMarker) continue;  // stray bytes are skipped
    CSceneObject* object = nullptr;
    CreateObjectFromStream(&object);
    // The end flag is sticky: set here, some read of this record (its children included) came up
    // short, so the record, and the file, ended early.
    if (StreamAtEnd()) seen.cutShort = true;
    if (!object) {
      if (!seen.cutShort) ++seen.skipped;
      continue;
    }
    if (object->state == kStateInvalid && !seen.cutShort) ++seen.skipped;
    if (object->state >= kStateRemoved) {
      object->Destroy(1);
      continue;
    }
    object->next = nullptr;
    *tail = object;
    tail = &object->next;
    ++count;
  }
  *headOut = head;
  if (report) *report = seen;
  return count;
}

void WriteObjectList(CSceneObject* first) {
  for (int i = 0; i < 16; ++i) WriteBytes(kDocumentSignature + i, 1);
  for (CSceneObject* object = first; object; object = object->next) {
    if (!Writable(object)) continue;
    WriteBytes(&kRecordMarker, 1);
    object->Save();
  }
  WriteBytes(&kDocumentEnd, 1);
}

int OpenModel(CSceneModel& model, const std::string& path, OpenOutcome* outcome) {
  OpenOutcome result = OpenOutcome::kRead;
  bool exists = FileExists(path);
  FileRecordStream file(path, "rb");
  if (!file.IsOpen()) {
    if (exists) {
      ShowMessage(GetUIString(10018));
      result = OpenOutcome::kUnreadable;
    } else {
      model.NewModel();
      result = OpenOutcome::kNoFile;
    }
  } else {
    CSceneObject* head = nullptr;
    ObjectListReadReport report;
    int count;
    {
      CurrentStreamGuard guard(&file);
      count = ReadObjectList(&head, &report);
    }
    const bool readFailed = file.HasReadError();
    file.Close();
    if (readFailed) {
      // Part of the file could not be read: what came before the error is not the design.
      DestroyList(head);
      ShowMessage(GetUIString(10018));
      result = OpenOutcome::kUnreadable;
    } else if (count < 0 || report.cutShort) {
      if (count >= 0) DestroyList(head);
      ShowMessage(GetUIString(10016));
      result = OpenOutcome::kBadFormat;
    } else {
      // A whole read: only now does the new design take the old one's place.
      model.NewModel();
      g_objectListHead = head;
      g_nextSerial = 0;
      for (CSceneObject* object = head; object; object = object->next) object->serial = g_nextSerial++;
      RelinkObjectListCells();
      // One message for whatever the design may be missing.
      std::string missing = report.skipped > 0 ? SkippedRecordsMessage(report.skipped) : std::string();
      if (report.noEndMark) missing += (missing.empty() ? "" : "\n") + NoEndMarkMessage();
      if (!missing.empty()) ShowMessage(missing);
    }
  }
  if (outcome) *outcome = result;
  return 1;
}

std::string SkippedRecordsMessage(int skipped) {
  return std::to_string(skipped) + (skipped == 1 ? " object" : " objects") +
         " of this file could not be read and were left out.";
}

std::string NoEndMarkMessage() { return "This file ends early: objects of the design may be missing."; }

std::string BackupFileName(const std::string& path) {
  std::string base = path;
  size_t dot = path.rfind('.');
  if (dot != std::string::npos && path.size() - dot <= 4 && path.find('/', dot) == std::string::npos) {
    base = path.substr(0, dot);
  }
  return base + ".bak";
}

int SaveModel(CSceneModel& model, const std::string& chosenPath) {
  const std::string path = ReplacementTarget(chosenPath);
  struct stat existing;
  const bool exists = stat(path.c_str(), &existing) == 0;
  // A folder or device at the path is no document to replace, and a write-protected document stays
  // as it is: the new file would take its place by renaming.
  int refused = 0;
  if (exists && S_ISDIR(existing.st_mode)) refused = EISDIR;
  else if (exists && !S_ISREG(existing.st_mode)) refused = EINVAL;
  else if (exists && access(path.c_str(), W_OK) != 0) refused = errno;
  if (refused != 0) {
    NoteWriteFailure(path, refused);
    ShowWriteFailure();
    return 0;
  }
  BeginWaitCursor();
  // A document that exists keeps its previous contents as the backup.
  bool ok = WriteFileWhole(
      path,
      [] {
        InstallBaseTool(CreatePickTool());
        WriteObjectList(g_objectListHead);
      },
      BackupFileName(path));
  EndWaitCursor();
  if (!ok) {
    ShowWriteFailure();
    return 0;
  }
  model.SetModified(0);
  return 1;
}

void InsertDocumentFile(const std::string& path) {
  FileRecordStream file(path, "rb");
  if (!file.IsOpen()) {
    ShowMessage(GetUIString(10018));
    return;
  }
  CSceneObject* head = nullptr;
  int count;
  {
    CurrentStreamGuard guard(&file);
    count = ReadObjectList(&head);
  }
  file.Close();
  if (count <= 0) {
    ShowMessage(GetUIString(10017));
    return;
  }
  *g_appendCell = head;
  for (CSceneObject* object = head; object; object = object->next) {
    object->serial = g_nextSerial++;
    g_appendCell = &object->next;
    RecordUndo(object, kUndoCreation);
  }
  RedrawAllViews();
}

void InsertDocumentCommand() {
  int filterIndex = 1;
  const char* path =
      PromptFileName(true, filterIndex, "Orvanite Files (*.ozd)|*.ozd|All Files (*.*)|*.*|", nullptr, nullptr, nullptr);
  if (!path) return;
  std::string chosen = path;
  ReturnToPickTool();  // opens the undo step of the insert
  BeginWaitCursor();
  InsertDocumentFile(chosen);
  EndWaitCursor();
}

void WriteViewerFile(CSceneObject* first, int withMagic) {
  static const uint8_t kObjectMarkers[3] = {'!', '^', ')'};
  static const uint8_t kViewerEnd = '&';
  SetWriteScramble(1);
  if (withMagic) {
    for (int i = 0; i < 18; ++i) WriteBytes(kViewerMagic + i, 1);
  }
  for (CSceneObject* object = first; object; object = object->next) {
    if (!Writable(object)) continue;
    for (uint8_t marker : kObjectMarkers) WriteBytes(&marker, 1);
    object->Save();
  }
  WriteBytes(&kViewerEnd, 1);
  SetWriteScramble(0);
}

int ExportViewerFile(CSceneObject* first, const std::string& path) {
  // Written beside the path first, so that a failed export leaves an earlier viewer file whole.
  BeginWaitCursor();
  bool placed = WriteFileWhole(path, [&] { WriteViewerFile(first, 1); });
  EndWaitCursor();
  return placed ? 1 : 0;
}
