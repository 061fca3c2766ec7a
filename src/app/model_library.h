// The model library browser (File > Database): the library's folders as a tree, the documents of the
// chosen folder as 100 x 100 thumbnails with their titles, and a click that inserts the document into
// the open design. The folder tree and the list-click rule serve the materials browser as well.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/dialog.h"

inline constexpr int kModelLibraryDialogId = 216;
inline constexpr int kLibraryListId = 1401;
inline constexpr int kLibraryTreeId = 1831;
// The picture of a document without one of its own: a ring.
inline constexpr int kLibraryPlaceholderId = 160;
inline constexpr int kThumbnailSize = 100;

DialogTemplate ModelLibraryDialogTemplate();

// A folder setting as a full path: empty stays empty, an absolute path stays as it is, any other lies
// below the program folder. Trailing slashes are dropped.
std::string ResolveProgramFolder(const std::string& setting);
// The model library folder (the database setting resolved).
std::string GetLibraryDirectory();

// Inserts the sub-folders of `folder` under the tree item `parentHandle` (-1: the top level), each
// level in title order, recursively. A sub-folder that cannot be listed gets its item and no
// children; a folder already on the way down from `folder` (a link back to an ancestor) gets its item
// and is not entered again. False when `folder` itself cannot be listed.
bool FillFolderTree(Dialog& dialog, int treeId, int parentHandle, const std::string& folder);
// Walks `first` and its following siblings for the item whose text is the first component of the
// relative path ("Rings/Rings1"), case-sensitively and whole, and on into its children for the rest;
// selects the deepest item reached. False when no sibling matches the first component.
bool SelectFolderInTree(Dialog& dialog, int treeId, int first, const std::string& path);
// The path of a tree item below the folder it was filled from: its ancestors' texts joined by '/'.
std::string TreeItemPath(const Dialog& dialog, int treeId, int handle);

// Ascending, ignoring case: characters folded one by one and compared as code points; a stable sort,
// so equal titles keep their order.
bool TitleLess(const std::string& a, const std::string& b);
void SortFileTitles(std::vector<std::string>& titles);

// The list-click rule of the browsers: a left or right click in the list chooses the selected item
// as OK does (nothing when no item is selected).
void MapListClickToOk(Dialog& dialog, int listId);

// The ring picture of a document without a thumbnail (100 x 100).
const Canvas& LibraryPlaceholder();
// A 100 x 100 thumbnail of the BMP file: a picture of that size copied, any other stretched to it
// without keeping its proportions; the placeholder when the file cannot be read.
Canvas LibraryThumbnail(const std::string& bmpPath);

class ModelLibraryDialog : public Dialog {
 public:
  ModelLibraryDialog();

  std::string libraryFolder;
  std::string currentFolder;  // the folder the list shows
  std::string currentFile;    // the document chosen last

  bool OnInitDialog() override;
  void OnOK() override;
  void OnTreeSelChanged();

  // The file names of the listed documents, in list order (as they are on disk).
  const std::vector<std::string>& ListedFiles() const { return fileNames_; }

 private:
  std::vector<std::string> fileNames_;
};

// The Database command: the browser (built on first use, kept for the run); a chosen document is
// inserted into the open design after the pick tool returns.
void ModelLibraryCommand();
// The browser as it stands (null before the first Database command).
ModelLibraryDialog* CurrentModelLibraryDialog();
// Forgets the browser, with its current folder and file (start-up state; tests).
void ResetModelLibraryDialog();
