/*
 * Checks the built-in table of interface texts and the lookup that is filled from it. The table is
 * one run of rows in two parts, menu first and strings second, each closed by an end row. Its
 * shape is counted on the rows themselves, while GetUIString answers from the string part alone.
 * The lookup's storage is global, so each test that looks up a text resets it first and then loads
 * or appends what it needs.
 */
#include "app/ui_strings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/ui_catalogue.h"

namespace {

struct TableShape {
  int menuRows = 0, opens = 0, closes = 0, separators = 0, items = 0, stringRows = 0;
  bool balanced = true;
};

// Walks both parts with one row index. If an end row is missing, the size checks stop the loops
// and the last expectation fails, since `row` is then past the last row.
TableShape ShapeOfBuiltInTable() {
  TableShape shape;
  std::span<const UIStringEntry> table = BuiltInUITable();
  size_t row = 0;
  int depth = 0;
  for (; row < table.size() && table[row].id != kUITableEnd; ++row) {
    ++shape.menuRows;
    switch (table[row].id) {
      case kUIPopupOpen: ++shape.opens; ++depth; break;
      // A depth below zero catches a close that comes before its open; the totals alone would
      // still match.
      case kUIPopupClose: ++shape.closes; if (--depth < 0) shape.balanced = false; break;
      case kUISeparator: ++shape.separators; break;
      default: ++shape.items;
    }
  }
  if (depth != 0) shape.balanced = false;
  for (++row; row < table.size() && table[row].id != kUITableEnd; ++row) {
    ++shape.stringRows;
    EXPECT_NE(table[row].text[0], '\0') << "string row " << table[row].id << " has no text";
  }
  EXPECT_EQ(row + 1, table.size()) << "the string part's end row is the table's last row";
  return shape;
}

TEST(UICatalogue, HasTheMenuAndStringPartsInFull) {
  TableShape shape = ShapeOfBuiltInTable();
  // The four kinds add up to the menu part: 23 + 23 + 36 + 209 = 291.
  EXPECT_EQ(shape.menuRows, 291);
  EXPECT_EQ(shape.opens, 23);
  EXPECT_EQ(shape.closes, 23);
  EXPECT_EQ(shape.separators, 36);
  EXPECT_EQ(shape.items, 209);
  EXPECT_TRUE(shape.balanced);
  EXPECT_EQ(shape.stringRows, 472);
}

TEST(UICatalogue, KeepsTextsAsTheyStand) {
  ResetUIStrings();
  LoadBuiltInUIStrings();
  // Blanks and ampersands are part of the texts.
  EXPECT_EQ(GetUIString(10131), "Estimating ");
  EXPECT_EQ(GetUIString(30401), "Angle (degree) at horizontal axis ");
  EXPECT_EQ(GetUIString(31001), "Step no. to assign ");
  EXPECT_EQ(GetUIString(20001), "       Left Mouse Button = Flip         Right Mouse Button = Zoom");
  EXPECT_EQ(GetUIString(4000), "Cut&&Paste");
  EXPECT_EQ(GetUIString(33110), "Auto  Z  offset");
  // The string part's first and last rows.
  std::span<const UIStringEntry> table = BuiltInUITable();
  // The 291 menu rows take indices 0 to 290 and their end row 291, so the strings start at 292.
  // The last row is the end row, hence size - 2 for the last text.
  EXPECT_EQ(table[292].id, 57600);
  EXPECT_STREQ(table[292].text, "New");
  EXPECT_EQ(table[table.size() - 2].id, 34000);
  EXPECT_STREQ(table[table.size() - 2].text, "Round Diamond Size");
}

TEST(UIStrings, EmptyBeforeTheFirstBuild) {
  ResetUIStrings();
  EXPECT_EQ(GetUIString(10018), "");
  EXPECT_EQ(GetUIString(1), "");
}

TEST(UIStrings, LookupByIdFromTheStringPartOnly) {
  ResetUIStrings();
  LoadBuiltInUIStrings();
  EXPECT_EQ(GetUIString(10018), "Cannot open file!");
  EXPECT_EQ(GetUIString(1), "OK");
  EXPECT_EQ(GetUIString(99999), "Slice output unit");
  EXPECT_EQ(GetUIString(3100), "Quick Wire Frame");  // not the menu text "&Quick wire frame"
  EXPECT_EQ(GetUIString(2000), "");                  // only the menu part holds it
  EXPECT_EQ(GetUIString(123456), "");
  EXPECT_EQ(GetUIString(-1), "");
  EXPECT_EQ(GetUIString(0), "");
  EXPECT_EQ(g_uiStrings.count, 472);
  // The id after the last of the 472 rows is -1, an end mark; looking up -1 above must still give
  // an empty text.
  EXPECT_EQ(g_uiStrings.ids[472], -1);
  // Where an id stands twice in the string part (none does today), the first row wins; every id
  // of the string part must find its own row's text.
  std::set<int> seen;
  size_t row = 0;
  std::span<const UIStringEntry> table = BuiltInUITable();
  while (table[row].id != kUITableEnd) ++row;
  for (++row; table[row].id != kUITableEnd; ++row) {
    // A repeated id would return the first row's text, so comparing it with a later row would be
    // wrong.
    if (!seen.insert(table[row].id).second) continue;
    EXPECT_EQ(GetUIString(table[row].id), table[row].text) << table[row].id;
  }
}

TEST(UIStrings, ThirtyThreeLookupsKeepTheLastThirtyTwo) {
  ResetUIStrings();
  LoadBuiltInUIStrings();
  std::vector<int> ids;
  for (int id = 10014; ids.size() < 33; ++id) {
    if (id == 10072) continue;  // the table has no row 10072
    ids.push_back(id);
  }
  // The addresses show which slot each lookup used. The texts are copied at once, before a later
  // lookup can overwrite the slot.
  std::vector<const std::string*> results;
  std::vector<std::string> expected;
  for (int id : ids) {
    results.push_back(&GetUIString(id));
    expected.push_back(*results.back());
    ASSERT_FALSE(expected.back().empty()) << id;
  }
  // Starts at 1 because lookup 0 is the one whose slot has been taken over.
  for (size_t i = 1; i < 33; ++i) EXPECT_EQ(*results[i], expected[i]) << "lookup " << i;
  // The 33rd lookup reused the first one's slot.
  EXPECT_EQ(results[0], results[32]);
  EXPECT_EQ(*results[0], expected[32]);
}

TEST(UIStrings, FullTableStopsAtItsRoom) {
  ResetUIStrings();
  for (int i = 0; i < kUIStringTableRoom; ++i) ASSERT_TRUE(AppendUIString(50000 + i, "t"));
  // A full table refuses the new row and keeps the ones it has, so the last id appended is still
  // found.
  EXPECT_FALSE(AppendUIString(1, "x"));
  EXPECT_EQ(GetUIString(50000 + kUIStringTableRoom - 1), "t");
  EXPECT_EQ(GetUIString(1), "");
  ResetUIStrings();
  EXPECT_EQ(GetUIString(50000), "");
}

}  // namespace
