// The one-side STL commands: their dialogs, the save dialog's filter choosing the format, and the
// messages of outputs that cannot be made.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "command_support.h"
#include "manufacturing/one_side_commands.h"
#include "slc_support.h"
#include "support/test_paths.h"
#include "support/write_failure.h"

using command_test::CommandTest;

namespace {

std::string Head(const std::string& path, size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string text(n, '\0');
  in.read(text.data(), static_cast<std::streamsize>(n));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

}  // namespace

TEST_F(CommandTest, OneSideCommandsWriteTheFormatOfTheChosenFilter) {
  slc_test::AddBoxSolid(Vec3(0, 0, 0), Vec3(2, 20, 1));  // 20 mm along the rotary axis
  const std::string dir = testing_support::ScratchDirectory();
  std::string caption, label;
  h.dialogs.Expect(147)
      .Call([&](Dialog& d) {
        caption = d.Caption();
        label = d.GetItemText(1801);
      })
      .SetText(1302, "0.2")
      .SetText(1303, "0.2")
      .Ok();
  h.backend.fileDialogAnswers.push_back({dir + "/ascii", 1});
  OneSideStl3AxisCommand();
  EXPECT_EQ(caption, "STL Output for 3-axis nc program");
  EXPECT_EQ(label, "X Resolution (mm)");
  EXPECT_EQ(Head(dir + "/ascii.stl", 5), "solid");
  EXPECT_EQ(g_oneSideFilterIndex[0], 1);
  // Rotary: the angular resolution, the binary filter the command remembers from the start.
  h.dialogs.Expect(147).Call([&](Dialog& d) { label = d.GetItemText(1801); }).SetText(1302, "10").Ok();
  h.backend.fileDialogAnswers.push_back({dir + "/rotary", 2});
  OneSideStlRotaryCommand();
  EXPECT_EQ(label, "Angular Resolution (deg)");
  EXPECT_EQ(Head(dir + "/rotary.stl", 8), std::string("Orvanite", 8));
  // A file that cannot be made, and a grid past the bound, are reported.
  h.backend.messageBoxAnswers.push_back(kIdOk);
  h.dialogs.Expect(147).Ok();
  h.backend.fileDialogAnswers.push_back({"/nonexistent-folder/x", 2});
  OneSideStl3AxisCommand();
  h.backend.messageBoxAnswers.push_back(kIdOk);
  h.dialogs.Expect(147).SetText(1302, "0.001").SetText(1303, "0.01").Ok();
  h.backend.fileDialogAnswers.push_back({dir + "/huge", 2});
  OneSideStlRotaryCommand();
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 2u);
  EXPECT_EQ(h.backend.messageBoxTexts[0], testing_support::CannotWriteTo("/nonexistent-folder/x.stl", ENOENT));
  EXPECT_EQ(h.backend.messageBoxTexts[1], "Not enough memory to perform operations!");
}
