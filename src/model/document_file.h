// Document files (*.ozd), the gem library in the same format, and the scrambled viewer file (*.ozv).
//
// A document is the 16-byte signature "QUILLERNSIGN0100", then per object ':' and its record, then
// '#'. A viewer file is the same list behind "OrvaniteViewer0100" with the markers '!', '^', ')' and
// the end '&', every write call scrambled.
#pragma once

#include <string>

class CSceneObject;
class CSceneModel;

extern const char kDocumentSignature[17];
extern const char kViewerMagic[19];

// What a read of an object list met besides the objects it gave.
struct ObjectListReadReport {
  // The input ended inside a record: the file was cut short, and the list is not the whole design.
  bool cutShort = false;
  // The input ended between two records, before the end mark: the list may lack objects that were
  // cut off with the rest of the file.
  bool noEndMark = false;
  // Whole records that gave nothing usable: a type code no factory knows, or an object its own
  // reader found invalid (kept in the list in the invalid state, never drawn nor saved).
  int skipped = 0;
};

// Reads a document from the current record stream. Returns the number of objects read (linked
// through `next` into *headOut, owned by the caller), or -1 when the signature does not match
// (*headOut unchanged). The end of the input ends the list as '#' does; `report` (may be null)
// tells whether it came inside a record, and how many records were passed over.
int ReadObjectList(CSceneObject** headOut, ObjectListReadReport* report = nullptr);

// Writes the signature, every object from `first` along `next` whose state is 0 or more (objects
// no reader knows, type code 0, are left out), and '#', to the current record stream.
void WriteObjectList(CSceneObject* first);

enum class OpenOutcome {
  kRead,        // the file was read: its design replaced the open one
  kNoFile,      // no file at the path: an empty design replaced the open one
  kUnreadable,  // a file that exists but could not be read: "Cannot open file!"; design kept
  kBadFormat,   // not a whole document: "Invalid file format!"; design kept
};

// File Open: reads the document into a list of its own first; only a whole read replaces the
// model's design (object list emptied, undo ring cleared, objects numbered). A file that cannot be
// read ("Cannot open file!") or is not a whole document ("Invalid file format!", also for a file cut
// short inside a record) leaves the design that was open as it was. A design that reads whole but
// held records the reader passed over, or that ends without its end mark, opens, and says so once.
// A path that names no file gives an empty design, without a message. Always 1 towards the framework; `outcome` tells the document
// whether the design was replaced and whether it may take the path.
int OpenModel(CSceneModel& model, const std::string& path, OpenOutcome* outcome = nullptr);

// The message of a design that opened without some of its records.
std::string SkippedRecordsMessage(int skipped);
// The message of a design whose file ends before its end mark.
std::string NoEndMarkMessage();

// File Save: writes a temporary file beside the path, checks every write and the close, keeps the
// previous file as the ".bak" backup and moves the new file into place. 1 when saved; 0 on any
// failure, with "Cannot write to file!", the file and the system's reason shown, nothing at the
// path changed and the model still modified.
int SaveModel(CSceneModel& model, const std::string& path);
// The backup name of a document: the path cut at a '.' among its last 4 characters, plus ".bak".
std::string BackupFileName(const std::string& path);

// Appends the objects of a document file to the object list (one undo step with the caller's).
void InsertDocumentFile(const std::string& path);

// Menu command Insert: asks for a document and inserts it as one undo step.
void InsertDocumentCommand();

// Writes the scrambled list from `first` along `next` to the current stream.
void WriteViewerFile(CSceneObject* first, int withMagic);
// 0 when the file cannot be written.
int ExportViewerFile(CSceneObject* first, const std::string& path);
