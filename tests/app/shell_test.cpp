#include "app/shell.h"

#include <gtest/gtest.h>

#include "platform/common_dialogs.h"

namespace {

struct PromptCase {
  const char* typed;
  int filterChosen;
  const char* expected;
};

class PromptFileNameTest : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptFileNameTest, AppendsTheChosenFiltersExtension) {
  RecordingShellHost& host = ResetRecordingShellHost();
  host.fileAnswers.push_back({GetParam().typed, GetParam().filterChosen});
  int index = 1;
  const char* path = PromptFileName(false, index,
                                    "Orvanite Files (*.ozd)|*.ozd|All Files (*.*)|*.*|", nullptr,
                                    nullptr, nullptr);
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(path, GetParam().expected);
  EXPECT_EQ(index, GetParam().filterChosen);
}

INSTANTIATE_TEST_SUITE_P(Cases, PromptFileNameTest,
                         ::testing::Values(PromptCase{"model", 1, "model.ozd"},
                                           PromptCase{"model", 2, "model"},
                                           PromptCase{"ring.abc", 1, "ring.abc"},
                                           PromptCase{"ring.abcd", 1, "ring.abcd.ozd"}));

TEST(Shell, ALongChosenPathComesBackWhole) {
  // A path of 600 characters is a real file's name; cutting it would name another file.
  RecordingShellHost& host = ResetRecordingShellHost();
  std::string longPath = "/tmp/" + std::string(591, 'd') + ".ozd";
  ASSERT_EQ(longPath.size(), 600u);
  host.fileAnswers.push_back({longPath, 1});
  int index = 1;
  const char* path = PromptFileName(true, index, "Orvanite Files (*.ozd)|*.ozd|", nullptr, nullptr, nullptr);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), longPath);
}

// The filter's extension comes from the entries the dialog shows, so the index the dialog gives back
// names the same entry: a list of patterns gives its first, an entry without patterns is no entry.
TEST(Shell, FilterExtensionFollowsTheEntriesTheDialogShows) {
  struct Case {
    const char* filter;
    int index;
    const char* expected;
  };
  const Case cases[] = {
      {"Pictures|*.bmp;*.jpg|", 1, "pic.bmp"},
      {"Empty||STL Files (*.stl)|*.stl|", 1, "pic.stl"},
      {"All Files (*.*)|*.*|", 1, "pic"},
      {"Any|*.st?|", 1, "pic"},
      {"STL|*.stl|", 3, "pic"},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyFilterExtension("pic", c.filter, c.index), c.expected) << c.filter;
  EXPECT_EQ(ToolkitNameFilters("Empty||STL Files (*.stl)|*.stl|"), std::vector<std::string>{"STL Files (*.stl)"});
}

// A name that already ends in one of the chosen type's extensions keeps it, whatever its length and
// case; any other name gets the type's first extension by the four-character rule.
TEST(Shell, ANameEndingInOneOfTheTypesExtensionsKeepsIt) {
  const char* iges = "IGES (*.igs;*.iges)|*.igs;*.iges|STL (*.stl)|*.stl|";
  const struct {
    const char* name;
    int index;
    const char* expected;
  } cases[] = {
      {"hammer.iges", 1, "hammer.iges"}, {"hammer.IGES", 1, "hammer.IGES"}, {"hammer.igs", 1, "hammer.igs"},
      {"hammer", 1, "hammer.igs"},       {"hammer.iges", 2, "hammer.iges.stl"}, {"dir/.iges", 1, "dir/.iges.igs"},
      {"a.b", 1, "a.b"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplyFilterExtension(c.name, iges, c.index), c.expected) << c.name;
  EXPECT_EQ(ToolkitNameFilters(iges), (std::vector<std::string>{"IGES (*.igs *.iges)", "STL (*.stl)"}));
}

TEST(Shell, CancelKeepsTheFilterIndex) {
  ResetRecordingShellHost();
  int index = 2;
  EXPECT_EQ(PromptFileName(true, index, "A (*.a)|*.a|", nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(index, 2);
}

TEST(Shell, ExtensionHelpers) {
  EXPECT_EQ(AppendDefaultExtension("a.b", "stl"), "a.b");
  EXPECT_EQ(AppendDefaultExtension("ring", "stl"), "ring.stl");
  std::string out;
  EXPECT_EQ(StripExtension("part.BMP", "bmp", out), 0);
  EXPECT_EQ(out, "part");
  EXPECT_NE(StripExtension("part.mtl", "bmp", out), 0);
  EXPECT_EQ(out, "part.mtl");
}

TEST(Shell, StatusTextKeepsNullAsEmpty) {
  RecordingShellHost& host = ResetRecordingShellHost();
  ShowStatusText("busy");
  ShowStatusText(static_cast<const char*>(nullptr));
  EXPECT_EQ(g_statusText, "");
  ASSERT_EQ(host.statusTexts.size(), 2u);
}

TEST(Shell, WaitCursorNests) {
  RecordingShellHost& host = ResetRecordingShellHost();
  BeginWaitCursor();
  BeginWaitCursor();
  EndWaitCursor();
  EXPECT_EQ(WaitCursorCount(), 1);
  EndWaitCursor();
  EndWaitCursor();
  EXPECT_EQ(WaitCursorCount(), 0);
  EXPECT_EQ(host.waitCursorChanges, 2);
}

TEST(Shell, ProgramDirectoryEndsWithSlash) {
  EXPECT_EQ(GetProgramDirectory().back(), '/');
}

}  // namespace
