#include "exchange/iges_reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "exchange/iges_surface_form.h"
#include "exchange/left_out.h"
#include "kernel/kernel_arrays.h"
#include "model/object_list.h"
#include "model/surface_object.h"
#include "platform/file_reading.h"
#include "view/current_view.h"

namespace {

// A record line is cut after this many characters; the rest of a longer line is passed over.
constexpr int kMaxLineLength = 255;
// Only the parameter field of a line is searched for tokens.
constexpr int kFieldWidth = 64;
// The section letter stands in this column (1-based).
constexpr int kSectionColumn = 73;
// Of the Global section only its first parameters are read: this much of its text is kept.
constexpr size_t kGlobalTextKept = 4096;
// Every value of an entity takes at least a digit and its delimiter.
constexpr int64_t kMinValueBytes = 2;

class IgesLineReader {
 public:
  explicit IgesLineReader(std::FILE* in) : in_(in) {
    // The file's length bounds what an entity's counts may claim; a stream without one (a pipe)
    // leaves that to the kernel's array limits.
    const long start = std::ftell(in_);
    if (start >= 0 && std::fseek(in_, 0, SEEK_END) == 0) {
      const long end = std::ftell(in_);
      if (end >= start) size_ = end;
      std::fseek(in_, start, SEEK_SET);
    }
  }

  bool AtEnd() const { return atEnd_; }
  char Section() const { return section_; }
  // The Directory number in columns 65 to 72 of the current line; 0 without one.
  int64_t DirectoryNumber() const {
    if (length_ < 72) return 0;
    char field[9] = {};
    std::memcpy(field, line_ + 64, 8);
    return std::strtoll(field, nullptr, 10);
  }

  // Reads the next line into the buffer; at the end of the file the end flag is set for good.
  bool ReadLine() {
    column_ = 0;
    fieldLength_ = 0;
    length_ = 0;
    section_ = ' ';
    if (atEnd_) return false;
    int length = 0;
    int c;
    bool any = false;
    while ((c = getc_unlocked(in_)) != EOF) {
      any = true;
      if (c == '\n') break;
      if (length < kMaxLineLength) line_[length++] = static_cast<char>(c);
    }
    if (!any) {
      atEnd_ = true;
      return false;
    }
    if (length > 0 && line_[length - 1] == '\r') --length;
    // A line shorter than the section column has blanks where it ends.
    if (length >= kSectionColumn) {
      section_ = static_cast<char>(std::toupper(static_cast<unsigned char>(line_[kSectionColumn - 1])));
    }
    fieldLength_ = length < kFieldWidth ? length : kFieldWidth;
    length_ = length;
    return true;
  }

  // Reads a new line, then on while the section letter is `section`.
  void SkipSection(char section) {
    ReadLine();
    while (!atEnd_ && section_ == section) ReadLine();
  }
  // The same, gathering the first 72 columns of the section's lines: of the current line when it is
  // one of them, then of every line read while the letter is `section`, up to `most` characters.
  std::string GatherSection(char section, size_t most) {
    std::string text;
    auto take = [&] {
      if (section_ == section && text.size() < most)
        text.append(line_, static_cast<size_t>(std::min(length_, kSectionColumn - 1)));
    };
    take();
    ReadLine();
    while (!atEnd_ && section_ == section) {
      take();
      ReadLine();
    }
    return text;
  }

  // The text from the current column up to the next parameter delimiter within the field; a line
  // without one is dropped and the search goes on at the next line. False at the end of the file.
  bool NextToken(std::string& token) {
    while (!atEnd_) {
      const char* from = line_ + column_;
      const void* comma = std::memchr(from, ',', static_cast<size_t>(fieldLength_ - column_));
      if (comma) {
        const int at = static_cast<int>(static_cast<const char*>(comma) - line_);
        token.assign(from, static_cast<size_t>(at - column_));
        column_ = at + 1;
        return true;
      }
      ReadLine();
    }
    return false;
  }

  // Passes the record delimiter, then reads the next line.
  void SkipRecordEnd() {
    while (!atEnd_) {
      const char* from = line_ + column_;
      if (std::memchr(from, ';', static_cast<size_t>(fieldLength_ - column_))) break;
      ReadLine();
    }
    ReadLine();
  }

  // How many values may still follow: the unread bytes and the rest of the current field, two bytes
  // each at least.
  int64_t ValuesLeft() const {
    if (size_ < 0) return std::numeric_limits<int64_t>::max();
    const long at = std::ftell(in_);
    const int64_t bytes = (at >= 0 && at <= size_ ? size_ - at : 0) + (fieldLength_ - column_);
    return bytes / kMinValueBytes;
  }

 private:
  std::FILE* in_;
  int64_t size_ = -1;
  char line_[kMaxLineLength + 1] = {};
  int fieldLength_ = 0;
  int length_ = 0;
  int column_ = 0;
  char section_ = ' ';
  bool atEnd_ = false;
};

// The parameters of the Global section, as far as `wanted` of them: the first two name its own
// delimiters ("," and ";" when left empty), Hollerith strings (nH...) are taken whole.
std::vector<std::string> GlobalParameters(const std::string& text, size_t wanted) {
  std::vector<std::string> out;
  char delimiter = ',', end = ';';
  size_t at = 0;
  while (out.size() < wanted && at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    size_t digits = at;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    std::string value;
    if (digits > at && digits < text.size() && (text[digits] == 'H' || text[digits] == 'h')) {
      const size_t length = std::strtoul(text.substr(at, digits - at).c_str(), nullptr, 10);
      value = text.substr(digits + 1, std::min(length, text.size() - digits - 1));
      at = digits + 1 + value.size();
    } else {
      while (at < text.size() && text[at] != delimiter && text[at] != end) value.push_back(text[at++]);
      while (!value.empty() && value.back() == ' ') value.pop_back();
    }
    // The delimiters the first two parameters name already stand after them.
    if (out.empty() && value.size() == 1) delimiter = value[0];
    if (out.size() == 1 && value.size() == 1) end = value[0];
    out.push_back(value);
    while (at < text.size() && text[at] != delimiter && text[at] != end) ++at;
    if (at < text.size() && text[at] == end) break;  // the section's record ends here
    ++at;
  }
  return out;
}

// Millimetres to one unit of the file, from the Global section's unit flag (its 14th parameter) and,
// for flag 3, the unit's name (its 15th); 1 for millimetres and for a flag that is missing or names no
// unit, so such files come in as they stand.
double MillimetresPerFileUnit(const std::string& global) {
  const std::vector<std::string> parameters = GlobalParameters(global, 15);
  if (parameters.size() < 14) return 1;
  static const struct {
    int flag;
    const char* name;
    double millimetres;
  } kUnits[] = {{1, "IN", 25.4},  {1, "INCH", 25.4}, {2, "MM", 1},      {4, "FT", 304.8},    {5, "MI", 1609344},
                {6, "M", 1000},   {7, "KM", 1e6},    {8, "MIL", 0.0254}, {9, "UM", 0.001},   {10, "CM", 10},
                {11, "UIN", 0.0000254}};
  const int flag = std::atoi(parameters[13].c_str());
  std::string name = parameters.size() > 14 ? parameters[14] : "";
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& unit : kUnits)
    if (flag == 3 ? name == unit.name : flag == unit.flag) return unit.millimetres;
  return 1;
}

// A decimal integer token; false when it holds no number.
bool ParseLong(const std::string& token, int64_t& value) {
  const char* text = token.c_str();
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text) return false;
  value = errno == ERANGE ? (v < 0 ? INT64_MIN : INT64_MAX) : static_cast<int64_t>(v);
  return true;
}

// A real token, "%f"-style; a "D" right after the number carries a power of ten. False when it holds
// no number, or none that is finite as a float (nan, inf, or beyond the float range).
bool ParseReal(const std::string& token, double& value) {
  const char* text = token.c_str();
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (end == text) return false;
  if (*end == 'D' || *end == 'd') {
    const char* exponentText = end + 1;
    char* exponentEnd = nullptr;
    errno = 0;
    long long exponent = std::strtoll(exponentText, &exponentEnd, 10);
    if (exponentEnd != exponentText) v *= IntPower(10.0, exponent);
  }
  value = v;
  return std::isfinite(static_cast<float>(v));
}

bool ReadLongValue(IgesLineReader& reader, std::string& token, int64_t& value) {
  return reader.NextToken(token) && ParseLong(token, value);
}

bool SkipValues(IgesLineReader& reader, std::string& token, int64_t count) {
  for (int64_t i = 0; i < count; ++i)
    if (!reader.NextToken(token)) return false;
  return true;
}

// `count` reals; one that is no finite number clears `allRead` and counts as 0.
bool ReadReals(IgesLineReader& reader, std::string& token, int64_t count, std::vector<double>& out, bool& allRead) {
  out.assign(static_cast<size_t>(count), 0.0);
  for (double& value : out) {
    if (!reader.NextToken(token)) return false;
    if (!ParseReal(token, value)) {
      value = 0;
      allRead = false;
    }
  }
  return true;
}

// One entity 128: its control net, and its degrees, knots and weights; false when the entity is
// dropped: a count or degree that cannot be read or is below 1, values that cannot fit in what is
// left of the file, a coordinate that is no finite number, or the end of the file inside it.
bool ReadSurfaceEntity(IgesLineReader& reader, double scale, IgesNet& net, IgesSplineSurface& entity) {
  std::string token;
  int64_t k1, k2, m1, m2;
  if (!ReadLongValue(reader, token, k1) || !ReadLongValue(reader, token, k2) ||
      !ReadLongValue(reader, token, m1) || !ReadLongValue(reader, token, m2)) {
    return false;
  }
  if (k1 < 1 || k2 < 1 || m1 < 1 || m2 < 1) return false;
  // PROP1 to PROP5: the periodic flags among them are decided by the net itself.
  if (!SkipValues(reader, token, 5)) return false;
  // Counted so that nothing overflows: each count alone, then the net, then the sum.
  const int64_t left = reader.ValuesLeft();
  if (k1 >= left || k2 >= left || m1 >= left || m2 >= left) return false;
  const int64_t rows = k1 + 1, cols = k2 + 1;
  if (rows > left / 4 / cols) return false;
  const int64_t knots = (k1 + m1 + 2) + (k2 + m2 + 2);
  const int64_t pointCount = rows * cols;
  if (knots > left || 4 * pointCount > left - knots) return false;
  if (!KernelArrayFits(pointCount, static_cast<int64_t>(sizeof(Vec3)))) return false;
  entity.k1 = k1;
  entity.k2 = k2;
  entity.m1 = m1;
  entity.m2 = m2;
  entity.numbersRead = true;
  std::vector<double> weights;
  if (!ReadReals(reader, token, k1 + m1 + 2, entity.uKnots, entity.numbersRead) ||
      !ReadReals(reader, token, k2 + m2 + 2, entity.vKnots, entity.numbersRead) ||
      !ReadReals(reader, token, pointCount, weights, entity.numbersRead)) {
    return false;
  }
  net.rows = rows;
  net.cols = cols;
  net.points.assign(static_cast<size_t>(pointCount), Vec3());
  entity.points.assign(static_cast<size_t>(3 * pointCount), 0.0);
  entity.weights.assign(static_cast<size_t>(pointCount), 0.0);
  // The first index runs fastest: point (u, v) goes to row u, column v.
  for (int64_t v = 0; v < cols; ++v) {
    for (int64_t u = 0; u < rows; ++u) {
      const size_t at = static_cast<size_t>(u * cols + v);
      double* xyz = &entity.points[3 * at];
      for (int k = 0; k < 3; ++k) {
        if (!reader.NextToken(token) || !ParseReal(token, xyz[k])) return false;
        xyz[k] *= scale;
        if (!std::isfinite(static_cast<float>(xyz[k]))) return false;
      }
      net.points[at] = Vec3(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]));
      entity.weights[at] = weights[static_cast<size_t>(v * rows + u)];
    }
  }
  return true;
}

// True when the surface joined the design (it needs a current view to do so).
bool AddSurface(const IgesNet& net, int32_t uClosed, int32_t vClosed) {
  auto surface = std::make_unique<CSurfaceObject>();
  if (!CurrentCamera() || !surface->SetPoints(net.rows * net.cols, net.points.data())) return false;
  surface->rows = static_cast<int32_t>(net.rows);
  surface->cols = static_cast<int32_t>(net.cols);
  surface->uClosed = uClosed;
  surface->vClosed = vClosed;
  surface->uLevel = 8;
  surface->vLevel = 8;
  return AddNewObject(std::move(surface)) != nullptr;
}

// --- End detection over one direction: the rows of the net, each a run of `cols` points.

Vec3 Combine(const Vec3& a, float ka, const Vec3& b, float kb, float divisor) {
  return Vec3((ka * a.x + kb * b.x) / divisor, (ka * a.y + kb * b.y) / divisor, (ka * a.z + kb * b.z) / divisor);
}

// Row r of the net, mapped point by point.
template <class Map>
bool RowMatches(const IgesNet& net, int64_t r, Map expected) {
  for (int64_t c = 0; c < net.cols; ++c)
    if (!EqualVec3(net.points[static_cast<size_t>(r * net.cols + c)], expected(c))) return false;
  return true;
}

bool RowsEqual(const IgesNet& net, int64_t a, int64_t b) {
  return RowMatches(net, a, [&](int64_t c) { return net.points[static_cast<size_t>(b * net.cols + c)]; });
}

// Keeps the rows [first, last] of the net.
void KeepRows(IgesNet& net, int64_t first, int64_t last) {
  std::vector<Vec3> kept(net.points.begin() + first * net.cols, net.points.begin() + (last + 1) * net.cols);
  net.points.swap(kept);
  net.rows = last - first + 1;
}

int32_t DetectRowEnds(IgesNet& net) {
  const int64_t R = net.rows;
  if (R < 2) return 0;
  auto P = [&](int64_t r, int64_t c) -> Vec3& { return net.points[static_cast<size_t>(r * net.cols + c)]; };
  if (RowsEqual(net, 0, R - 1)) {
    // Closed: the last row repeats the first. Our writer's closed form also put the curve's start
    // point first and last, with clamped neighbours whose tangent rows meet in one point.
    if (R > 4) {
      std::vector<Vec3> a(static_cast<size_t>(net.cols));
      for (int64_t c = 0; c < net.cols; ++c) a[static_cast<size_t>(c)] = Combine(P(1, c), 3.0f, P(2, c), -1.0f, 2.0f);
      bool tangentsMeet = true;
      for (int64_t c = 0; c < net.cols && tangentsMeet; ++c) {
        tangentsMeet = EqualVec3(a[static_cast<size_t>(c)], Combine(P(R - 2, c), 3.0f, P(R - 3, c), -1.0f, 2.0f));
      }
      if (tangentsMeet) {
        for (int64_t c = 0; c < net.cols; ++c) P(1, c) = a[static_cast<size_t>(c)];
        KeepRows(net, 1, R - 3);
        return 1;
      }
    }
    KeepRows(net, 0, R - 2);
    return 1;
  }
  if (R >= 6 && RowsEqual(net, 0, R - 3) && RowsEqual(net, 1, R - 2) && RowsEqual(net, 2, R - 1)) {
    KeepRows(net, 1, R - 3);
    return 1;
  }
  if (R >= 4) {
    const bool clampedStart = RowMatches(net, 1, [&](int64_t c) { return Combine(P(0, c), 2.0f, P(2, c), 1.0f, 3.0f); });
    const bool clampedEnd =
        RowMatches(net, R - 2, [&](int64_t c) { return Combine(P(R - 1, c), 2.0f, P(R - 3, c), 1.0f, 3.0f); });
    if (clampedStart || clampedEnd) {
      std::vector<Vec3> kept;
      kept.reserve(net.points.size());
      int64_t rows = 0;
      for (int64_t r = 0; r < R; ++r) {
        if ((r == 1 && clampedStart) || (r == R - 2 && clampedEnd)) continue;
        kept.insert(kept.end(), net.points.begin() + r * net.cols, net.points.begin() + (r + 1) * net.cols);
        ++rows;
      }
      net.points.swap(kept);
      net.rows = rows;
    }
  }
  return 0;
}


// An entity type as the message names it: its number, and for the common types what it is.
std::string IgesEntityKind(int64_t type) {
  static const struct {
    int64_t type;
    const char* what;
  } kKinds[] = {{100, "circular arc"},       {102, "composite curve"},    {104, "conic arc"},
                {106, "copious data"},       {108, "plane"},              {110, "line"},
                {112, "spline curve"},       {114, "spline surface"},     {116, "point"},
                {118, "ruled surface"},      {120, "surface of revolution"}, {122, "tabulated cylinder"},
                {124, "transformation matrix"}, {126, "B-spline curve"},  {128, "B-spline surface"},
                {140, "offset surface"},     {141, "boundary"},           {142, "curve on a surface"},
                {143, "bounded surface"},    {144, "trimmed surface"},    {186, "solid"},
                {190, "plane surface"},      {192, "cylindrical surface"}, {194, "conical surface"},
                {196, "spherical surface"},  {198, "toroidal surface"},   {314, "colour"},
                {402, "associativity"},      {406, "property"},           {502, "vertex list"},
                {504, "edge list"},          {508, "loop"},               {510, "face"},
                {514, "shell"}};
  std::string kind = "type " + std::to_string(type);
  for (const auto& k : kKinds)
    if (k.type == type) return kind + " (" + k.what + ")";
  return kind;
}

// What a read left out, for its one message: the entities not read by type, then the surfaces
// without our form, by their Directory lines (the first few of many).
std::vector<std::string> LeftOutLines(const LeftOutCounts& notRead, const std::vector<int64_t>& refused) {
  std::vector<std::string> lines;
  if (!notRead.empty()) lines.push_back(notRead.Listed("entity was not read.", "entities were not read."));
  if (refused.size() == 1) {
    lines.push_back("The IGES surface of Directory line " + std::to_string(refused[0]) +
                    " (entity 128) has no uniform cubic form within 0.01 mm and is left out.");
  } else if (refused.size() > 1) {
    constexpr size_t kNamed = 5;
    std::string named;
    for (size_t k = 0; k < refused.size() && k < kNamed; ++k) named += (k ? ", " : "") + std::to_string(refused[k]);
    if (refused.size() > kNamed) named += ", ...";
    lines.push_back(std::to_string(refused.size()) + " IGES surfaces (entity 128, Directory lines " + named +
                    ") have no uniform cubic form within 0.01 mm and are left out.");
  }
  return lines;
}

}  // namespace

void TransposeNet(IgesNet& net) {
  std::vector<Vec3> turned(net.points.size());
  for (int64_t r = 0; r < net.rows; ++r)
    for (int64_t c = 0; c < net.cols; ++c)
      turned[static_cast<size_t>(c * net.rows + r)] = net.points[static_cast<size_t>(r * net.cols + c)];
  net.points.swap(turned);
  std::swap(net.rows, net.cols);
}

double IntPower(double x, int64_t n) {
  uint64_t e = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  double result = 1.0;
  double square = x;
  while (e) {
    if (e & 1) result *= square;
    e >>= 1;
    if (e) square *= square;
  }
  return n < 0 ? 1.0 / result : result;
}

void DetectSurfaceEnds(IgesNet& net, int32_t& uClosed, int32_t& vClosed) {
  uClosed = DetectRowEnds(net);
  TransposeNet(net);
  vClosed = DetectRowEnds(net);
  TransposeNet(net);
}

int ReadIgesStream(std::FILE* in) {
  IgesLineReader reader(in);
  // The delimiters are always "," and ";": the Global section's own are not read.
  reader.SkipSection('S');
  // Coordinates come in millimetres, whatever unit the file was written in.
  const double scale = MillimetresPerFileUnit(reader.GatherSection('G', kGlobalTextKept));
  reader.SkipSection('D');
  int added = 0;
  bool entities = false;       // a record of the Parameter Data section was read
  LeftOutCounts notRead;       // by entity type
  std::vector<int64_t> refused;  // the Directory lines of surfaces without our form
  std::string token;
  while (!reader.AtEnd() && reader.Section() == 'P') {
    int64_t type = 0;
    if (!reader.NextToken(token)) break;
    const int64_t directory = reader.DirectoryNumber();
    const bool typed = ParseLong(token, type);
    entities = entities || typed;
    if (typed && type != 128) notRead.Count(IgesEntityKind(type));
    if (typed && type == 128) {
      IgesNet net;
      IgesSplineSurface entity;
      bool taken = false;
      if (ReadSurfaceEntity(reader, scale, net, entity)) {
        UniformCubicSurface ours;
        const IgesSurfaceForm form = ConvertIgesSurface(entity, ours);
        if (form == IgesSurfaceForm::kRefused) {
          refused.push_back(directory);
          taken = true;  // said on its own line
        } else {
          int32_t uClosed = 0, vClosed = 0;
          if (form == IgesSurfaceForm::kNoSpline) {
            // Knots that describe no spline (all zero, say) leave the net as the only shape there is.
            DetectSurfaceEnds(net, uClosed, vClosed);
            ours = UniformCubicSurface();
          } else {
            net = std::move(ours.net);
            uClosed = ours.uClosed;
            vClosed = ours.vClosed;
          }
          CSceneObject** const cell = g_appendCell;
          // A net left with a single row or column is no surface the kernel can pad.
          taken = net.rows >= 2 && net.cols >= 2;
          if (taken && AddSurface(net, uClosed, vClosed)) {
            ++added;
            CSurfaceObject* surface = static_cast<CSurfaceObject*>(*cell);
            surface->uStartFree = ours.uStartFree;
            surface->uEndFree = ours.uEndFree;
            surface->vStartFree = ours.vStartFree;
            surface->vEndFree = ours.vEndFree;
          }
        }
      }
      if (!taken) notRead.Count(IgesEntityKind(128));
    }
    reader.SkipRecordEnd();
  }
  TellImportOutcome(added > 0, entities, LeftOutLines(notRead, refused));
  return added;
}

int ReadIgesFile(const std::string& path) {
  std::FILE* in = OpenFileForReading(path);
  if (!in) return 0;
  ReadIgesStream(in);
  std::fclose(in);
  RedrawAllViews();
  return 1;
}
