// The four NC dialects, each line ending in CR LF.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "manufacturing/nc_generator.h"
#include "manufacturing/nc_writers.h"
#include "nc_support.h"

using nc_test::FileText;
using nc_test::Lines;
using Strings = std::vector<std::string>;

namespace {

// Pairs a temporary file with the writer of one dialect that writes into it. The destructor body
// closes the file before the writer member is destroyed, so a writer must not write from its own
// destructor.
struct WriterFile {
  explicit WriterFile(int dialect) : file(std::tmpfile()), writer(NewNcWriter(dialect, file)) {}
  ~WriterFile() { std::fclose(file); }
  // Can be called between writes, since FileText flushes and leaves the position at the end. Lines
  // marks a line without CR LF, so every comparison of this text checks the line endings too.
  Strings Text() { return Lines(FileText(file)); }
  // Must stay declared before the writer: members are initialised in this order, and the writer is
  // built from the file.
  std::FILE* file;
  std::unique_ptr<CNcWriter> writer;
};

}  // namespace

TEST(NcNumbers, SixSignificantDigitsWithoutAnExponent) {
  // Large values keep six digits and are padded with zeros, so 1234567 gives 1234570; 999999.5
  // rounds up into a seventh digit.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {12.3456789, "12.3457"}, {0, "0"},           {-2, "-2"},          {1.5, "1.5"},
      {0.25, "0.25"},          {5e-05, "0.00005"}, {-1.25e-5, "-0.0000125"}, {1234567, "1234570"},
      {999999.5, "1000000"},   {-3.2e7, "-32000000"}, {123456, "123456"}, {0.0001, "0.0001"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNcNumber(c.value), c.text) << c.value;
}

TEST(NcWriters, GCodeWritesOnlyTheAxesThatMoved) {
  WriterFile w(0);
  CNcWriter& g = *w.writer;
  g.Begin();
  g.RapidMode();
  g.RapidMode();  // written at every call
  g.MoveTo(1.5f, -2.0f, 0.25f);
  g.MoveTo(1.5f, -2.0f, 0.25f);       // nothing moved: nothing written
  g.MoveTo(1.5f, -2.0f, -1.0f);       // Z alone
  g.MoveTo(1.500004f, -2.0f, -1.0f);  // a change below 1e-5 is not written
  g.FeedMode();
  g.MoveTo(0.000004f, 12.3456789f, -1.0f);  // a value below 1e-5 is 0
  g.MoveTo(0.00005f, 1234567.0f, -1.0f);    // no exponent
  g.End();
  EXPECT_EQ(w.Text(), (Strings{"G90", "G94", "F100", "M03", "G00", "G00", " X1.5 Y-2 Z0.25", " Z-1", "G01", " X0 Y12.3457",
                               " X0.00005 Y1234570", "M05", "M00", "M02"}));
  // The writer remembers the values it was given, not the rounded text: Y was written as 1234570.
  EXPECT_FLOAT_EQ(g.lastX, 0.00005f);
  EXPECT_FLOAT_EQ(g.lastY, 1234567.0f);
}

TEST(NcWriters, MicromasterRepeatsEveryMoveWithTheLastMotionWord) {
  WriterFile w(1);
  CNcWriter& m = *w.writer;
  m.Begin();
  m.RapidMode();
  m.MoveTo(0, 0, 2);
  m.MoveTo(0, 0, 2);
  m.FeedMode();
  m.MoveTo(1.5f, 0.00005f, -1);
  m.End();
  // The mode calls write no line of their own; their word leads each move that follows. The last
  // move comes from End.
  EXPECT_EQ(w.Text(), (Strings{"REM/ *** Micromaster CNC Program***", "REM/", "REM/TE,** Press Return **", "REM/",
                               "CYCLE/STEP", "CYCLE/AUTO", "MOV/RAP,0,0,2,", "MOV/RAP,0,0,2,",
                               "MOV/FEED,1.5,0.00005,-1,", "MOV/RAP,0.,0.,20.,"}));
  // End's closing move to 20 leaves the remembered Z at the last MoveTo.
  EXPECT_FLOAT_EQ(m.lastZ, -1.0f);
}

TEST(NcWriters, RolandStepsRoundToTheNearestStep) {
  WriterFile w15(2);
  w15.writer->Begin();
  w15.writer->RapidMode();
  w15.writer->FeedMode();
  // At 40 steps to the unit, -0.0124 is -0.496 steps and becomes 0, while -0.013 is -0.52 and
  // becomes -1.
  w15.writer->MoveTo(1.0f, -0.0124f, -0.013f);
  w15.writer->End();
  EXPECT_EQ(w15.Text(), (Strings{";;^IN;", "!MC1;", "^PR;", "V15.0;", "Z0,0,162.6;", "^PA;", "F15.0;", "V15.0;",
                                 "F2.0;", "V2.0;", "Z40,0,-1;", "H;"}));
  EXPECT_FLOAT_EQ(w15.writer->lastY, -0.0124f);  // the given value, not the step
  WriterFile w500(3);
  w500.writer->Begin();
  w500.writer->RapidMode();
  w500.writer->FeedMode();
  // Here a unit is 100 steps, so 0.6 and -0.6 steps round away from zero to 1 and -1.
  w500.writer->MoveTo(1.0f, 0.006f, -0.006f);
  w500.writer->End();
  EXPECT_EQ(w500.Text(), (Strings{";;^IN;", "!MC1;", "V85.0;", "^PR;", "Z0,0,10500;", "^PA;", "Z0,0,406;", "V15.0;",
                                  "F85.0;", "V85.0;", "F2.0;", "V2.0;", "Z100,1,-1;", "H;", ";"}));
}

// Dialects run from 0 to 3; a number just outside either end gives a null pointer, not a default
// writer.
TEST(NcWriters, OnlyFourDialectsHaveAWriter) {
  EXPECT_EQ(NewNcWriter(4, nullptr), nullptr);
  EXPECT_EQ(NewNcWriter(-1, nullptr), nullptr);
}
