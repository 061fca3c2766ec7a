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

// Reads a document from the current record stream. Returns the number of objects read (linked
// through `next` into *headOut, owned by the caller), or -1 when the signature does not match
// (*headOut unchanged). The end of the input ends the list as '#' does.
int ReadObjectList(CSceneObject** headOut);

// Writes the signature, every object from `first` along `next` whose state is 0 or more (objects
// no reader knows, type code 0, are left out), and '#', to the current record stream.
void WriteObjectList(CSceneObject* first);

enum class OpenOutcome {
  kRead,        // the file was read
  kNoFile,      // no file at the path: an empty design
  kUnreadable,  // a file that exists but could not be read: "Cannot open file!"
  kBadFormat,   // not a document: "Invalid file format!"
};

// File Open: empties the model, reads the document into the object list and numbers the objects.
// Always 1 towards the framework; `outcome` tells the document whether it may take the path.
int OpenModel(CSceneModel& model, const std::string& path, OpenOutcome* outcome = nullptr);

// File Save: writes a temporary file beside the path, checks every write and the close, keeps the
// previous file as the ".bak" backup and moves the new file into place. 1 when saved; 0 on any
// failure, with "Cannot write to file!" shown, nothing at the path changed and the model still
// modified.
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
