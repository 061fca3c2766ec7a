// SLC slices to a Meiko laser scan program.
#include "manufacturing/meiko_scan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "manufacturing/slc_file.h"
#include "platform/program_state.h"
#include "platform/safe_file.h"

// Turns SLC layers into the text of a laser scan program, working one layer behind the reading so
// that the layer above is known when a layer is hatched. ConvertSlcBytesToScan drives it:
// boundaries become rings in grid units, rings become rows of spans, and EmitZigZagSpans turns
// spans into moves and cuts. Parameters, output and laser state are shared through g_meikoScan, so
// the settings must be in place first and two conversions cannot overlap. The axes are exchanged
// between layers, and the swap flag must match the orientation of the rings in hand.
MeikoScanConverter g_meikoScan;
int32_t g_meikoRowLimit = 1 << 18;

namespace {

void ResetMeikoState() {
  g_meikoScan = MeikoScanConverter();
  g_meikoRowLimit = 1 << 18;
}

// Registration is a side effect of initialising this constant, which nothing reads afterwards.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kRender, ResetMeikoState);

// A point in grid units. Whether x is the file's x or y depends on the swap flag the ring was made
// for.
struct GridPoint {
  float x, y;
};
using Ring = std::vector<GridPoint>;
using Rings = std::vector<Ring>;

void Line(const char* text) {
  std::fputs(text, g_meikoScan.out);
  std::fputs("\r\n", g_meikoScan.out);
}

// A whole number for the program text; a file's point far outside its extents saturates.
int ProgramNumber(double value) {
  // The negated comparison also catches NaN, which becomes 0. The limits come before the cast
  // because converting a double outside the range of int is undefined.
  if (!(value > -2e9)) return value != value ? 0 : -2000000000;
  if (value > 2e9) return 2000000000;
  return static_cast<int>(value);
}

// Undoes the grid scale and rounds to the nearest hundredth of a millimetre, halves upward: 10
// grid units at g = 20 are 0.5 mm and give 50. The minimum that LayerRings subtracted is not added
// back.
int Hundredths(float gridValue) {
  return ProgramNumber(std::floor(static_cast<double>(gridValue) / g_meikoScan.g * 100.0 + 0.5));
}

// Undoes the axis exchange first, so callers can stay in the grid's own axes. M01 is written only
// if the laser was on, and the first move of a layer uses G02 because that one also carries the
// height.
void ScanMoveTo(float x, float y) {
  MeikoScanConverter& s = g_meikoScan;
  if (s.swap != 0) std::swap(x, y);
  if (s.laserOn != 0) {
    Line("M01");
    s.laserOn = 0;
  }
  char text[96];
  if (s.firstMove != 0) {
    std::snprintf(text, sizeof text, "G02 %d %d %d", Hundredths(x), Hundredths(y),
                  ProgramNumber(std::floor(static_cast<double>(s.z) * 100.0 + 0.5)));
    s.firstMove = 0;
  } else {
    std::snprintf(text, sizeof text, "G03 %d %d", Hundredths(x), Hundredths(y));
  }
  Line(text);
}

// Writes M00 only for the first cut after a move, so laserOn must mirror what the program text has
// switched so far.
void ScanCutTo(float x, float y) {
  MeikoScanConverter& s = g_meikoScan;
  if (s.swap != 0) std::swap(x, y);
  if (s.laserOn == 0) {
    Line("M00");
    s.laserOn = 1;
  }
  char text[64];
  std::snprintf(text, sizeof text, "G01 %d %d", Hundredths(x), Hundredths(y));
  Line(text);
}

// Exchanges the axes by the swap flag as it stands at the call; a later toggle needs ExchangeAxes
// on the rings still in use. Empty boundaries are dropped, which lets OutlineScanContours read
// r[0] unchecked.
Rings LayerRings(const SlcLayer& layer) {
  const MeikoScanConverter& s = g_meikoScan;
  Rings rings;
  for (const SlcBoundary& b : layer.boundaries) {
    if (b.vertices.empty()) continue;
    Ring r;
    bool finite = true;
    for (const SlcVertex& v : b.vertices) {
      GridPoint p{(v.x - s.minX) * s.g, (v.y - s.minY) * s.g};
      if (s.swap != 0) std::swap(p.x, p.y);
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      r.push_back(p);
    }
    // A boundary with points beyond any number is damage: it has no place on the grid.
    if (finite) rings.push_back(std::move(r));
  }
  return rings;
}

void ExchangeAxes(Rings& rings) {
  for (Ring& r : rings)
    for (GridPoint& p : r) std::swap(p.x, p.y);
}

void OutlineScanContours(const Rings& rings) {
  for (const Ring& r : rings) {
    ScanMoveTo(r[0].x, r[0].y);
    for (size_t k = 1; k < r.size(); ++k) ScanCutTo(r[k].x, r[k].y);
    // The ring does not have to repeat its first point, so the closing edge is cut explicitly.
    ScanCutTo(r[0].x, r[0].y);
  }
}

// A run of ring edges between two turns in y, so apart from level edges it meets a row at most
// once. Spans carry its id, which lets the hatch follow the same side from row to row.
struct Chain {
  std::vector<GridPoint> points;  // lowest first
  int32_t id;
};

// Fills rows 0 to N - 1 with the layer's spans (even-odd pairs of the edges crossing each row).
std::vector<ScanRow> ScanConvertContours(const Rings& rings) {
  const int32_t n = g_meikoScan.rows;
  // Every row gets a list, even when there are no rings, so SkinHatch can index its results by the
  // same row number.
  std::vector<ScanRow> rows(static_cast<size_t>(n));
  std::vector<Chain> chains;
  int32_t nextId = 0;
  for (const Ring& r : rings) {
    const size_t m = r.size();
    if (m < 2) continue;
    auto up = [&](size_t i) { return r[(i + 1) % m].y > r[i].y; };
    std::vector<size_t> starts;
    // A chain starts where the direction changes; level edges count as not rising. The square
    // (0,0) (4,0) (4,4) (0,4) turns at points 1 and 2, giving one chain up the right side and one
    // holding the top, left and bottom edges.
    for (size_t i = 0; i < m; ++i)
      if (up((i + m - 1) % m) != up(i)) starts.push_back(i);
    // Without a turn the whole ring is level and encloses nothing.
    if (starts.empty()) continue;
    for (size_t c = 0; c < starts.size(); ++c) {
      const size_t from = starts[c], to = starts[(c + 1) % starts.size()];
      Chain chain;
      chain.id = nextId++;
      for (size_t i = from;; i = (i + 1) % m) {
        chain.points.push_back(r[i]);
        if (i == to && chain.points.size() > 1) break;
      }
      if (!up(from)) std::reverse(chain.points.begin(), chain.points.end());
      chains.push_back(std::move(chain));
    }
  }
  // With the lowest starts first, one index is enough to admit chains as the rows rise. The active
  // edges point into this vector, so it must not change from here on.
  std::stable_sort(chains.begin(), chains.end(),
                   [](const Chain& a, const Chain& b) { return a.points[0].y < b.points[0].y; });
  struct Edge {
    const Chain* chain;
    size_t upper;
    float x, slope;
  };
  std::vector<Edge> active;
  size_t waiting = 0;
  int32_t row = n;
  if (!chains.empty()) {
    // The first row at or above the lowest point, to within 0.0001: 2.3 gives 3 and 2.0 gives 2.
    // It is limited to 0 to n before the cast.
    const double first = std::floor(static_cast<double>(chains[0].points[0].y) + 0.9999);
    row = first < 0.0 ? 0 : first < n ? static_cast<int32_t>(first) : n;
  }
  for (; row < n; ++row) {
    if (active.empty() && waiting == chains.size()) break;
    const float y = static_cast<float>(row);
    while (waiting < chains.size() && chains[waiting].points[0].y <= y) active.push_back({&chains[waiting++], 1, 0, 0});
    for (size_t k = 0; k < active.size();) {
      Edge& e = active[k];
      const std::vector<GridPoint>& p = e.chain->points;
      while (e.upper < p.size() && p[e.upper].y <= y) ++e.upper;
      if (e.upper >= p.size()) {
        active.erase(active.begin() + static_cast<std::ptrdiff_t>(k));
        continue;
      }
      // Here a is at or below the row and b strictly above it, so level edges are skipped and the
      // divisor is above zero. A vertex on a row counts for the edge above only: the 4 x 4 square
      // fills rows 0 to 3, not row 4.
      const GridPoint a = p[e.upper - 1], b = p[e.upper];
      e.slope = (b.x - a.x) / (b.y - a.y);
      e.x = a.x + (y - a.y) * e.slope;
      ++k;
    }
    // Crossings at the same x are ordered by slope, the order they take just above the row, so
    // pairs stay matched where chains meet in a point.
    std::sort(active.begin(), active.end(),
              [](const Edge& a, const Edge& b) { return a.x < b.x || (a.x == b.x && a.slope < b.slope); });
    ScanRow& out = rows[static_cast<size_t>(row)];
    for (size_t k = 0; k + 1 < active.size(); k += 2) {
      float x0 = active[k].x, x1 = active[k + 1].x;
      if (x0 == x1) continue;
      x0 = std::max(x0, 0.0f);
      x1 = std::min(x1, static_cast<float>(n + 1));
      out.push_back({x0, active[k].chain->id, x1, active[k + 1].chain->id});
    }
  }
  return rows;
}

// Each cut runs from one end of a row's span to the opposite side on the next row. Spans 0 to 10
// on rows 3, 4 and 5 with the same chains give a move to (0,3), then cuts to (10,4) and (0,5). The
// rows are used up on the way.
void EmitZigZagSpans(std::vector<ScanRow>& rows) {
  const size_t n = rows.size();
  size_t first = 0;
  for (;;) {
    while (first < n && rows[first].empty()) ++first;
    if (first >= n) return;
    size_t r = first;
    ScanSpan s = rows[r].front();
    // A span is removed once it is used, so each pass takes at least one and the outer loop ends.
    // Rows before first stay empty, so the search need not go back.
    rows[r].erase(rows[r].begin());
    ScanMoveTo(s.startX, static_cast<float>(r));
    float endX = s.endX;
    int32_t endId = s.endId;
    for (size_t next = r + 1; next < n;) {
      ScanRow& row = rows[next];
      bool found = false;
      for (size_t k = 0; k < row.size(); ++k) {
        const ScanSpan t = row[k];
        // A shared id means this span touches the chain the path is heading for; it is entered on
        // that side and its other end becomes the next target.
        if (t.startId != endId && t.endId != endId) continue;
        const bool atStart = t.startId == endId;
        ScanCutTo(atStart ? t.startX : t.endX, static_cast<float>(next));
        endX = atStart ? t.endX : t.startX;
        endId = atStart ? t.endId : t.startId;
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(k));
        found = true;
        break;
      }
      if (found) {
        ++next;
        continue;
      }
      // When the chain ends, the path may resume with a laser-off move on one of the next five
      // rows, this one included, at a span end within 5 grid units in x. Ids are ignored here.
      // Failing that, a new path starts from the first row left.
      for (size_t look = next; look < std::min(n, next + 5) && !found; ++look) {
        ScanRow& near = rows[look];
        for (size_t k = 0; k < near.size(); ++k) {
          const ScanSpan t = near[k];
          const bool atStart = std::fabs(t.startX - endX) <= 5.0f;
          if (!atStart && std::fabs(t.endX - endX) > 5.0f) continue;
          ScanMoveTo(atStart ? t.startX : t.endX, static_cast<float>(look));
          endX = atStart ? t.endX : t.startX;
          endId = atStart ? t.endId : t.startId;
          near.erase(near.begin() + static_cast<std::ptrdiff_t>(k));
          found = true;
          next = look + 1;
          break;
        }
      }
      if (!found) break;
    }
  }
}

// Hatches the layer whole and traces no outline; only SkinHatch does that.
void FullHatch(const Rings& rings) {
  std::vector<ScanRow> rows = ScanConvertContours(rings);
  EmitZigZagSpans(rows);
}

// Hatches the layer where it lacks material below or above. A null below stands for no material
// there, so the intersection is empty and the whole layer is hatched. All rings must be in the
// same axis orientation.
void SkinHatch(const Rings* below, const Rings& layer, const Rings& above) {
  OutlineScanContours(layer);
  std::vector<ScanRow> a = below != nullptr ? ScanConvertContours(*below) : std::vector<ScanRow>(static_cast<size_t>(g_meikoScan.rows));
  std::vector<ScanRow> b = ScanConvertContours(layer);
  const std::vector<ScanRow> c = ScanConvertContours(above);
  for (size_t r = 0; r < b.size(); ++r) {
    // Shrinking comes before the subtraction, so the beam compensation applies to the layer's own
    // edges and not to the borders of the covered area.
    ShrinkSpans(b[r], g_meikoScan.b);
    a[r] = IntersectSpanLists(a[r], c[r]);
    b[r] = SubtractSpanLists(b[r], a[r]);
    DropShortSpans(b[r]);
  }
  EmitZigZagSpans(b);
}

// The six numbers after the first "-extents" word (any case); false when there is none.
bool ReadExtents(const std::string& header, float e[6]) {
  for (size_t k = 0; k < header.size(); ++k) {
    if (header[k] != '-') continue;
    size_t end = k + 1;
    while (end < header.size() && end - k < 24 && std::isalpha(static_cast<unsigned char>(header[end]))) ++end;
    std::string word = header.substr(k, end - k);
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (word != "-extents") continue;
    const std::string rest = header.substr(end);
    // The order is min and max of x, then y, then z. A partial match may have stored some values,
    // so the caller sets all six again on false.
    return std::sscanf(rest.c_str(), "%f,%f,%f,%f,%f,%f", &e[0], &e[1], &e[2], &e[3], &e[4], &e[5]) == 6;
  }
  return false;
}

}  // namespace

void ShrinkSpans(ScanRow& row, float b) {
  ScanRow out;
  for (ScanSpan s : row) {
    s.startX += b;
    s.endX -= b;
    if (s.endX - s.startX >= 1.0f) out.push_back(s);
  }
  row = std::move(out);
}

// Walks both sorted lists together and steps past whichever span ends first. 0 to 10 against 4 to
// 6 and 8 to 12 gives 4 to 6 and 8 to 10; each end takes the id of the list that set it.
ScanRow IntersectSpanLists(const ScanRow& a, const ScanRow& c) {
  ScanRow out;
  size_t i = 0, j = 0;
  while (i < a.size() && j < c.size()) {
    const ScanSpan& p = a[i];
    const ScanSpan& q = c[j];
    const bool pStarts = p.startX >= q.startX;
    const float x0 = pStarts ? p.startX : q.startX;
    const int32_t id0 = pStarts ? p.startId : q.startId;
    const bool pEnds = p.endX <= q.endX;
    const float x1 = pEnds ? p.endX : q.endX;
    const int32_t id1 = pEnds ? p.endId : q.endId;
    if (x0 < x1) out.push_back({x0, id0, x1, id1});
    if (pEnds) ++i;
    else ++j;
  }
  return out;
}

// Cuts the spans of a out of those of b; both must be sorted. 0 to 10 minus 4 to 6 leaves 0 to 4
// and 6 to 10, with the new ends taking the ids of a.
ScanRow SubtractSpanLists(const ScanRow& b, const ScanRow& a) {
  ScanRow out;
  size_t j = 0;
  for (ScanSpan s : b) {
    while (j < a.size() && a[j].endX <= s.startX) ++j;
    // A separate index, because one span of a can reach over several spans of b and must still be
    // found for the next one.
    size_t k = j;
    while (k < a.size() && a[k].startX < s.endX) {
      if (a[k].startX > s.startX) out.push_back({s.startX, s.startId, a[k].startX, a[k].startId});
      if (a[k].endX >= s.endX) {
        // Nothing is left of this span; making it empty keeps the push after the loop from adding
        // it.
        s.startX = s.endX;
        break;
      }
      s.startX = a[k].endX;
      s.startId = a[k].endId;
      ++k;
    }
    if (s.startX < s.endX) out.push_back(s);
  }
  return out;
}

// Subtraction can leave slivers after ShrinkSpans has run, so the one-unit minimum is applied
// again.
void DropShortSpans(ScanRow& row) {
  row.erase(std::remove_if(row.begin(), row.end(), [](const ScanSpan& s) { return s.endX - s.startX < 1.0f; }),
            row.end());
}

// Needs g, b, period and thickness set beforehand. If the header or the sampling table cannot be
// read there are no layers, and a grid that passes the check yields only the BOX, HSL and EON
// lines.
int ConvertSlcBytesToScan(const uint8_t* data, size_t size, std::FILE* out) {
  MeikoScanConverter& s = g_meikoScan;
  s.out = out;
  SlcReader reader(data, size);
  std::string header;
  std::vector<SlcSamplingEntry> table;
  std::vector<SlcLayer> layers;
  if (reader.ReadHeader(header) && reader.ReadSamplingTable(table))
    for (SlcLayer layer; reader.ReadLayer(layer);) layers.push_back(std::move(layer));
  float e[6] = {0, 0, 0, 0, 0, 0};
  if (!ReadExtents(header, e)) {
    // No extents in the header: the box of the file's own vertices and levels.
    e[0] = e[2] = e[4] = 1e30f;
    e[1] = e[3] = e[5] = -1e30f;
    for (const SlcLayer& l : layers) {
      e[4] = std::min(e[4], l.z), e[5] = std::max(e[5], l.z);
      for (const SlcBoundary& b : l.boundaries)
        for (const SlcVertex& v : b.vertices) {
          e[0] = std::min(e[0], v.x), e[1] = std::max(e[1], v.x);
          e[2] = std::min(e[2], v.y), e[3] = std::max(e[3], v.y);
        }
    }
    // Without any vertex the limits are still crossed over, so the box collapses to zero.
    if (e[0] > e[1]) e[0] = e[1] = e[2] = e[3] = 0;
    if (e[4] > e[5]) e[4] = e[5] = 0;
  }
  s.minX = e[0], s.minY = e[2], s.minZ = e[4];
  s.maxX = e[1] - e[0], s.maxY = e[3] - e[2], s.maxZ = e[5] - e[4];
  // The grid is square because the axes are exchanged between layers, so the larger size sets the
  // rows: 50 x 30 mm at g = 20 gives 1001. The negated test below also refuses NaN.
  const double cells = std::ceil(static_cast<double>(std::max(s.maxX, s.maxY)) * s.g) + 1.0;
  if (!(cells >= 1.0) || cells > g_meikoRowLimit || !std::isfinite(s.maxX) || !std::isfinite(s.maxY) ||
      !std::isfinite(s.maxZ)) {
    ShowMessage(GetUIString(10014));
    return kScanTooLarge;
  }
  s.rows = static_cast<int32_t>(cells);
  char text[128];
  std::snprintf(text, sizeof text, "BOX %d %d %d", ProgramNumber(std::ceil(static_cast<double>(s.maxX) * 100)),
                ProgramNumber(std::ceil(static_cast<double>(s.maxY) * 100)),
                ProgramNumber(std::ceil(static_cast<double>(s.maxZ) * 100)));
  Line(text);
  std::snprintf(text, sizeof text, "HSL %d", ProgramNumber(std::floor(static_cast<double>(s.thickness) * 1000 + 0.5)));
  Line(text);
  s.swap = 0;
  s.laserOn = 0;
  // previous is the layer waiting to be written and held the one beneath it. Both are kept in the
  // orientation of the swap flag.
  Rings held, previous;
  bool haveHeld = false, havePrevious = false;
  float previousZ = 0.0f;
  for (size_t k = 0; k < layers.size(); ++k) {
    Rings current = LayerRings(layers[k]);
    if (havePrevious) {
      const size_t number = k;  // the previous layer's number, counted from 1
      s.firstMove = 1;
      s.z = previousZ;
      if (number % static_cast<size_t>(s.period) == 0)
        FullHatch(previous);
      else
        SkinHatch(haveHeld ? &held : nullptr, previous, current);
      // The next layer to be written has number k + 1. If that one is hatched whole it needs no
      // layer below, so the copy is skipped.
      haveHeld = (k + 1) % static_cast<size_t>(s.period) != 0;
      if (haveHeld) held = previous;
      // Flag and rings change together: held is a copy in the old orientation, and current was
      // read under the old flag.
      s.swap ^= 1;
      if (haveHeld) ExchangeAxes(held);
      ExchangeAxes(current);
    }
    previous = std::move(current);
    previousZ = layers[k].z;
    havePrevious = true;
  }
  // The last layer has nothing above it, so it is hatched whole whatever its number.
  if (havePrevious) {
    s.firstMove = 1;
    s.z = previousZ;
    FullHatch(previous);
  }
  if (s.laserOn != 0) {
    Line("M01");
    s.laserOn = 0;
  }
  Line("EON");
  return kScanDone;
}

int ConvertSlcToScan(const std::string& slcPath, const std::string& outputPath) {
  std::vector<uint8_t> bytes;
  // The input is read before the output is touched, so an unreadable slice file leaves the target
  // alone.
  if (!ReadWholeFile(slcPath, bytes)) return kScanCannotOpen;
  ReplacementFile replacement(outputPath);
  if (!replacement.IsOpen()) return kScanCannotWrite;
  std::FILE* out = std::fopen(replacement.TemporaryPath().c_str(), "wb");
  if (out == nullptr) return kScanCannotWrite;
  const int result = ConvertSlcBytesToScan(bytes.data(), bytes.size(), out);
  // The global must not keep a pointer to a file that is about to be finished.
  g_meikoScan.out = nullptr;
  const bool written = result == kScanDone && std::ferror(out) == 0;
  // A failure to finish is reported only if the conversion itself succeeded; otherwise its own
  // code, such as kScanTooLarge, is returned.
  if (!FinishTemporaryFile(out, written, replacement) && result == kScanDone) return kScanCannotWrite;
  return result;
}

int RunSlcScan(const std::string& slcPath, const std::string& outputPath, float hatchInterval, int hatchLayers,
               float /*scaleX*/, float /*scaleY*/, float /*zRevision*/, int /*unit*/, float thickness,
               float /*resolution*/, float /*modelUnitFactor*/, float /*outputUnitFactor*/, int /*xyOffset*/,
               int /*startAtZero*/) {
  MeikoScanConverter& s = g_meikoScan;
  // An interval of 0.05 mm gives 20 grid units per millimetre and a compensation of 0.8. An
  // interval of 0 makes g infinite, which the row check then refuses.
  s.g = 1.0f / hatchInterval;
  s.b = 0.04f * s.g;
  // The period is used as a divisor, so it is at least 1, which hatches every layer whole.
  s.period = hatchLayers > 0 ? hatchLayers : 1;
  s.thickness = thickness;
  BeginWaitCursor();
  const int result = ConvertSlcToScan(slcPath, outputPath);
  EndWaitCursor();
  return result;
}
