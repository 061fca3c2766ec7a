// The model library as the build writes it and as data/database ships it: the same bytes, designs
// that read back through the document reader, thumbnails that an independent program reads as
// 100 x 100 pictures, and the browser opening on Rings1 and 001.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/model_library.h"
#include "app/settings.h"
#include "app/ui_strings.h"
#include "library_sample.h"
#include "model/document_file.h"
#include "model/record_stream.h"
#include "model/type_registry.h"
#include "support/headless_app.h"
#include "support/peer_programs.h"

namespace {

namespace fs = std::filesystem;

std::vector<char> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LibrarySample, TheShippedLibraryIsTheOneTheBuilderWritesAndReadsBack) {
  const fs::path built = fs::path(ORVANITE_BUILT_DATABASE) / "Rings" / "Rings1";
  const fs::path shipped = fs::path(ORVANITE_SOURCE_DATABASE) / "Rings" / "Rings1";
  ResetRecordStream();
  RegisterObjectFactories();
  std::vector<int> counts;
  for (const char* title : {"001", "002", "003"}) {
    SCOPED_TRACE(title);
    for (const char* extension : {".ozd", ".bmp"}) {
      const std::vector<char> bytes = FileBytes(built / (std::string(title) + extension));
      ASSERT_FALSE(bytes.empty());
      // Out of date after a change to the builder: build the target orvanite_update_database.
      EXPECT_TRUE(bytes == FileBytes(shipped / (std::string(title) + extension)));
    }
    FileRecordStream file((shipped / (std::string(title) + ".ozd")).string(), "rb");
    ASSERT_TRUE(file.IsOpen());
    CSceneObject* head = nullptr;
    RecordStream* previous = SetCurrentStream(&file);
    counts.push_back(ReadObjectList(&head));
    SetCurrentStream(previous);
    while (head) {
      CSceneObject* next = head->next;
      head->Destroy(1);
      head = next;
    }
    const std::string size = testing_support::RunCommand(
        "identify -format '%w x %h' " + testing_support::ShellQuote((shipped / (std::string(title) + ".bmp")).string()));
    EXPECT_EQ(size, "100 x 100");
  }
  EXPECT_EQ(counts, (std::vector<int>{12, 9, 1}));
}

TEST(LibrarySample, TheFirstDatabaseOnTheShippedLibraryShowsRings1And001WithItsThumbnail) {
  HeadlessApp h;
  LoadBuiltInUIStrings();
  ResetModelLibraryDialog();
  g_settings.DirDataBase = ORVANITE_SOURCE_DATABASE;
  std::string folder, title;
  Canvas thumbnail;
  h.dialogs.Expect(kModelLibraryDialogId)
      .Call([&](Dialog& d) {
        folder = TreeItemPath(d, kLibraryTreeId, d.GetCurSel(kLibraryTreeId));
        title = d.GetItemString(kLibraryListId, d.GetCurSel(kLibraryListId));
        thumbnail = d.Control(kLibraryListId)->images.at(0);
      })
      .Close();
  ModelLibraryCommand();
  EXPECT_EQ(folder, "Rings/Rings1");
  EXPECT_EQ(title, "001");
  EXPECT_EQ(thumbnail.Width(), kThumbnailSize);
  EXPECT_GT(thumbnail.CountPixels(0xFFFFFF), 5000u);  // drawn lines on white, not the placeholder
  EXPECT_LT(thumbnail.CountPixels(0xFFFFFF), 9900u);
  EXPECT_EQ(thumbnail.CountPixels(LibraryPlaceholder().Pixel(50, 25)), 0u);  // the placeholder's stone
  ResetModelLibraryDialog();
  ResetSettings();
}

}  // namespace
