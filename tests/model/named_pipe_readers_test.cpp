// A named pipe at a file's name (made there by another user who may write the folder): every reader
// of the program's files passes it over at once, as a file that cannot be opened, instead of waiting
// in the open call for a writer that never comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/language_file.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "exchange/dxf_reader.h"
#include "exchange/iges_reader.h"
#include "exchange/stl_reader.h"
#include "manufacturing/slc_file.h"
#include "model/document_file.h"
#include "model_test_support.h"
#include "render/render_material.h"
#include "view/bmp_file.h"

namespace {

// Runs `read` on the pipe; false when it was still waiting after a few seconds (it is then let go by
// opening the pipe for writing, so that a faulty reader fails the test instead of hanging it).
bool ReturnsAtOnce(const std::string& pipe, const std::function<void()>& read) {
  std::atomic<bool> done{false};
  std::thread reader([&] {
    read();
    done = true;
  });
  const auto start = std::chrono::steady_clock::now();
  while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const bool returned = done;
  while (!done) {
    int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  reader.join();
  return returned;
}

class NamedPipeTest : public ModelInViewTest<> {
 protected:
  void SetUp() override {
    StartModelTest();
    ResetObjectList();
    LoadBuiltInUIStrings();
    ShowModel();
    pipe = testing_support::ScratchDirectory() + "/ring-v2.ozd";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  }
  void TearDown() override {
    CloseModel();
    ResetUIStrings();
    FinishModelTest();
  }
  std::string pipe;
};

TEST_F(NamedPipeTest, EveryReaderPassesAPipeOverAtOnce) {
  RecordingShellHost& host = ResetRecordingShellHost();
  OpenOutcome outcome = OpenOutcome::kRead;
  EXPECT_TRUE(ReturnsAtOnce(pipe, [&] { OpenModel(model, pipe, &outcome); })) << "File > Open";
  EXPECT_EQ(outcome, OpenOutcome::kUnreadable);
  EXPECT_TRUE(ReturnsAtOnce(pipe, [&] { InsertDocumentFile(pipe); })) << "Insert";
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0], GetUIString(10018));
  EXPECT_EQ(host.messages[1], GetUIString(10018));

  const struct {
    const char* what;
    std::function<void()> read;
  } readers[] = {
      {"the record stream", [&] { FileRecordStream file(pipe, "rb"); EXPECT_FALSE(file.IsOpen()); }},
      {"STL", [&] { EXPECT_EQ(ReadStlFile(pipe), 0); }},
      {"DXF", [&] { EXPECT_EQ(ReadDxfFile(pipe), 0); }},
      {"IGES", [&] { EXPECT_EQ(ReadIgesFile(pipe), 0); }},
      {"slices", [&] { std::vector<uint8_t> bytes; EXPECT_FALSE(ReadWholeFile(pipe, bytes)); }},
      {"a language file", [&] { LanguageFile file; EXPECT_EQ(ReadLanguageFile(pipe, file), LanguageFileStatus::kCannotOpen); }},
      {"the configuration file", [&] { ConfigFileOptions options; ReadConfigFile(pipe, options); }},
      {"a material file", [&] { MaterialRecord record; EXPECT_FALSE(ReadMaterialFile(pipe, record)); }},
      {"a picture", [&] { Image24 image; EXPECT_EQ(ReadBmpFileStatus(pipe, image), BmpReadStatus::kCannotOpen); }},
  };
  for (const auto& r : readers) EXPECT_TRUE(ReturnsAtOnce(pipe, r.read)) << r.what;
}

}  // namespace
