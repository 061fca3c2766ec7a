// The four NC dialects.
#include "manufacturing/nc_writers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns tool moves into the text of four milling machine languages behind one interface. The
// caller takes a writer from NewNcWriter, calls Begin, switches between FeedMode and RapidMode
// around its MoveTo calls, and finishes with End. The text goes out through WriteLine, which sets
// `failed` and does not clear it, so an early failure still shows at the end. The G-code writer
// compares each move with the last position to leave out unchanged axes; the other dialects write
// all three coordinates every time and just record the position.
const char* const kNcDialectNames[kNcDialectCount] = {"Standard GM Code", "Micromaster CNC", "Roland MDX-15/20",
                                                       "Roland MDX-500/650"};

// 1234567 prints as "1.23457e+06": digits "123457" and exponent 6, so one zero is appended to give
// "1234570". 0.00005 has the digit "5" and exponent -5, so four zeros follow "0.". Infinity and
// NaN are returned as printf spells them.
std::string FormatNcNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  if (std::strchr(text, 'e') == nullptr || !std::isfinite(value)) return text;
  // "%.5e" gives the same six rounded digits and the decimal exponent; spell them out.
  std::snprintf(text, sizeof text, "%.5e", std::fabs(value));
  std::string digits;
  // With the sign taken off by fabs, the first digit is at index 0, the point at 1 and the other
  // five digits from 2 on.
  digits += text[0];
  digits.append(text + 2, 5);
  const int exponent = std::atoi(std::strchr(text, 'e') + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = value < 0 ? "-" : "";
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
    out += digits;
    out.append(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
  }
  return out;
}

// The stream should be open in binary mode: a text stream on Windows would expand the LF again and
// give CR CR LF.
void CNcWriter::WriteLine(const char* text) {
  // The program's text files end their lines in CR LF on every system.
  if (std::fputs(text, file) < 0 || std::fputs("\r\n", file) < 0) failed = true;
}

// ---------------------------------------------------------------------------------------------

void CGmCodeWriter::Begin() {
  positionUnknown_ = true;
  WriteLine("G90");
  WriteLine("G94");
  WriteLine(("F" + FormatNcNumber(feedRate)).c_str());
  WriteLine("M03");
}

void CGmCodeWriter::End() {
  WriteLine("M05");
  WriteLine("M00");
  WriteLine("M02");
}

void CGmCodeWriter::FeedMode() { WriteLine("G01"); }
void CGmCodeWriter::RapidMode() { WriteLine("G00"); }

void CGmCodeWriter::MoveTo(float x, float y, float z) {
  // The last position holds what was last written, not what was last asked for, so skipped small
  // moves add up and go out once they reach 1e-5 together. If no axis has moved that far, no line
  // is written.
  float* last[3] = {&lastX, &lastY, &lastZ};
  const float next[3] = {x, y, z};
  std::string line;
  for (int axis = 0; axis < 3; ++axis) {
    // An axis that moved less than the machines resolve keeps its last value and is left out.
    if (!positionUnknown_ && !(std::fabs(next[axis] - *last[axis]) >= 1e-5f)) continue;
    // Values this close to zero are written as a plain 0, which also drops the sign of -0.
    const float v = std::fabs(next[axis]) < 1e-5f ? 0.0f : next[axis];
    *last[axis] = v;
    line += ' ';
    line += axisLetters[axis];
    line += FormatNcNumber(v);
  }
  positionUnknown_ = false;
  if (!line.empty()) WriteLine(line.c_str());
}

// ---------------------------------------------------------------------------------------------

void CMicromasterWriter::Begin() {
  WriteLine("REM/ *** Micromaster CNC Program***");
  WriteLine("REM/");
  WriteLine("REM/TE,** Press Return **");
  WriteLine("REM/");
  WriteLine("CYCLE/STEP");
  WriteLine("CYCLE/AUTO");
}

void CMicromasterWriter::End() { WriteLine("MOV/RAP,0.,0.,20.,"); }
// Nothing is written here: this language names the mode in each move, so the flag picks the
// keyword in MoveTo.
void CMicromasterWriter::FeedMode() { rapid = false; }
void CMicromasterWriter::RapidMode() { rapid = true; }

void CMicromasterWriter::MoveTo(float x, float y, float z) {
  const std::string line = std::string(rapid ? "MOV/RAP" : "MOV/FEED") + "," + FormatNcNumber(x) + "," +
                           FormatNcNumber(y) + "," + FormatNcNumber(z) + ",";
  WriteLine(line.c_str());
  lastX = x;
  lastY = y;
  lastZ = z;
}

// ---------------------------------------------------------------------------------------------

void CMdx15Writer::Begin() {
  for (const char* line : {";;^IN;", "!MC1;", "^PR;", "V15.0;", "Z0,0,162.6;", "^PA;"}) WriteLine(line);
}

void CMdx15Writer::End() { WriteLine("H;"); }

void CMdx15Writer::FeedMode() {
  WriteLine("F2.0;");
  WriteLine("V2.0;");
}

void CMdx15Writer::RapidMode() {
  WriteLine("F15.0;");
  WriteLine("V15.0;");
}

void CMdx15Writer::MoveTo(float x, float y, float z) {
  // Adding one half and taking the floor rounds to the nearest step, halves upward: at 40 steps,
  // 0.0625 is 2.5 and gives 3, while -0.0625 gives -2. The factor is virtual, so CMdx500Writer
  // shares this code with 100 steps.
  const double k = StepsPerUnit();
  char line[128];
  // Adding 0 turns a -0 step into 0.
  std::snprintf(line, sizeof line, "Z%.0f,%.0f,%.0f;", std::floor(x * k + 0.5) + 0.0, std::floor(y * k + 0.5) + 0.0,
                std::floor(z * k + 0.5) + 0.0);
  WriteLine(line);
  lastX = x;
  lastY = y;
  lastZ = z;
}

void CMdx500Writer::Begin() {
  for (const char* line : {";;^IN;", "!MC1;", "V85.0;", "^PR;", "Z0,0,10500;", "^PA;", "Z0,0,406;", "V15.0;"})
    WriteLine(line);
}

void CMdx500Writer::End() {
  WriteLine("H;");
  WriteLine(";");
}

void CMdx500Writer::RapidMode() {
  WriteLine("F85.0;");
  WriteLine("V85.0;");
}

// The caller owns the writer and may delete it through the base class; the file stays open
// afterwards.
CNcWriter* NewNcWriter(int dialect, std::FILE* file) {
  switch (dialect) {
    case 0: return new CGmCodeWriter(file);
    case 1: return new CMicromasterWriter(file);
    case 2: return new CMdx15Writer(file);
    case 3: return new CMdx500Writer(file);
    default: return nullptr;
  }
}
