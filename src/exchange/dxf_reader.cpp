#include "exchange/dxf_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "exchange/left_out.h"
#include "exchange/texture_frame.h"
#include "exchange/weld_vertices.h"
#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/object_list.h"
#include "platform/file_reading.h"
#include "view/current_view.h"

namespace {

std::string g_dxfLayerName;

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal integer from the start of the text as atoi reads it (blanks, sign, digits), held to the
// 32-bit range; no number gives 0.
int32_t ParseInt(const char* text) {
  while (IsBlank(static_cast<unsigned char>(*text))) ++text;
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  int64_t v = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    if (v <= INT32_MAX) v = v * 10 + (*text - '0');
  if (negative) v = -v;
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// A number from the start of the text as atof reads it (trailing text ignored, no number gives 0).
double ParseNumber(const char* text) { return std::strtod(text, nullptr); }

// The groups of one file. A CR before a LF is dropped as it is read, so that CR LF files read like
// LF files; any other CR stays.
class DxfGroups {
 public:
  explicit DxfGroups(std::FILE* file) : file_(file) {}

  int32_t code = 0;
  std::string value;  // at most kDxfMaxValueLength characters

  bool ValueIs(const char* name) const { return value == name; }
  bool AtEof() const { return ValueIs("EOF"); }

  // The group as the entity loop, 3DFACE and polyface vertices read it: the code line, then the
  // value line up to its line feed.
  void ReadLineGroup() { Read(false); }
  // The group as LINE, ARC, CIRCLE and POLYLINE read it (`ReadDxfGroup`): the code, then the one
  // character after it as the terminator, then the value up to the next such character.
  void ReadTerminatedGroup() { Read(true); }

  double Number() const { return ParseNumber(value.c_str()); }
  int32_t Integer() const { return ParseInt(value.c_str()); }
  // Groups first, first + 10 and first + 20 give x, y and z of a point: true when this is one.
  bool TakePoint(int32_t first, Vec3& p) const {
    if (code != first && code != first + 10 && code != first + 20) return false;
    const float v = static_cast<float>(Number());
    (code == first ? p.x : code == first + 10 ? p.y : p.z) = v;
    return true;
  }

 private:
  int Get() {
    int c = getc_unlocked(file_);
    if (c == '\r') {
      const int after = getc_unlocked(file_);
      if (after == '\n') return '\n';
      if (after != EOF) ungetc(after, file_);
    }
    if (c == EOF) atEnd_ = true;
    return c;
  }

  void Read(bool terminated) {
    int c;
    do c = Get();
    while (c != EOF && IsBlank(c));
    const bool negative = c == '-';
    if (c == '+' || c == '-') c = Get();
    int64_t v = 0;
    bool digits = false;
    for (; c >= '0' && c <= '9'; c = Get()) {
      digits = true;
      if (v <= INT32_MAX) v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    // A code line that is no number names no group the reader knows: its group is passed over.
    code = digits ? static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v) : -1;
    int terminator = '\n';
    if (terminated && digits) terminator = c;
    else
      while (c != EOF && c != '\n') c = Get();
    value.clear();
    if (c != EOF) {
      // Only the first characters of a long value are kept; the rest of it is passed over.
      for (c = Get(); c != EOF && c != terminator; c = Get())
        if (value.size() < static_cast<size_t>(kDxfMaxValueLength)) value.push_back(static_cast<char>(c));
    }
    if (atEnd_) {
      code = 0;
      value = "EOF";
    }
  }

  std::FILE* file_;
  bool atEnd_ = false;
};

// The faces of one DXF layer: vertices, and faces as runs of 0-based vertex numbers.
struct DxfLayerMesh {
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<int32_t> faceSizes;
  std::vector<int32_t> corners;

  void AddTriangle(Vec3 a, Vec3 b, Vec3 c) {
    const int32_t base = static_cast<int32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    faceSizes.push_back(3);
    corners.insert(corners.end(), {base, base + 1, base + 2});
  }
  void AddTriangle(int32_t a, int32_t b, int32_t c) {
    faceSizes.push_back(3);
    corners.insert(corners.end(), {a, b, c});
  }
};

// The meshes of one import, in the order their layers were first met.
class DxfMeshes {
 public:
  DxfLayerMesh& ForLayer(const std::string& name) {
    if (last_ && last_->name == name) return *last_;
    for (auto it = meshes_.rbegin(); it != meshes_.rend(); ++it)
      if ((*it)->name == name) return *(last_ = it->get());
    meshes_.push_back(std::make_unique<DxfLayerMesh>());
    last_ = meshes_.back().get();
    last_->name = name;
    return *last_;
  }
  // Newest first, as the meshes are added to the design.
  template <class Visit>
  void TakeNewestFirst(Visit visit) {
    for (auto it = meshes_.rbegin(); it != meshes_.rend(); ++it) {
      visit(**it);
      it->reset();
    }
    meshes_.clear();
    last_ = nullptr;
  }

 private:
  std::vector<std::unique_ptr<DxfLayerMesh>> meshes_;
  DxfLayerMesh* last_ = nullptr;
};

// Links a new object into the design (picked, current layer, "Gold", a creation of the current undo
// step). Without a current view there is no design to add to and the object goes again.
bool AddToDesign(CSceneObject* object) { return AddNewObject(std::unique_ptr<CSceneObject>(object)) != nullptr; }

// A curve with a point that is no finite number (a coordinate read as nan or inf, or one beyond the
// float range) is left out: such a point would spoil the design's boxes, Zoom All and every export.
// False when it is left out for that.
bool AddCurve(const std::vector<Vec3>& points, int32_t closed, int32_t level) {
  if (!std::all_of(points.begin(), points.end(), IsFiniteVec3)) return false;
  CCurveObject* curve = new CCurveObject();
  if (!curve->SetPoints(static_cast<int64_t>(points.size()), points.data())) {
    curve->Destroy(1);
    return true;
  }
  curve->closed = closed;
  curve->level = level;
  curve->cvsHidden = 1;
  AddToDesign(curve);
  return true;
}

class DxfReader {
 public:
  explicit DxfReader(std::FILE* file) : groups_(file) {}

  void Run();
  // Whether the reader has shown a message of its own (out of memory).
  bool ToldUser() const { return toldUser_; }
  // Whether the file has the sections of a DXF file.
  bool HasSections() const { return sawSection_; }
  // The entities of the drawing (and of its block definitions) that were not read, by name.
  const LeftOutCounts& NotRead() const { return notRead_; }

 private:
  // An entity name the loop does not read: the sections' framing, or an entity to count.
  void NoteOtherName();
  void AddCurveOf(const std::string& entity, const std::vector<Vec3>& points, int32_t closed, int32_t level) {
    if (!AddCurve(points, closed, level)) notRead_.Count(entity);
  }

  void Read3DFace();
  void ReadLine();
  void ReadCircle();
  void ReadArc();
  void ReadPolyline();
  void ReadPolyfaceMesh();
  void ReadPlainPolyline(Vec3 running, int32_t flags);
  void PassOverEntity();
  void BuildMeshes();

  DxfGroups groups_;
  DxfMeshes meshes_;
  bool toldUser_ = false;
  bool sawSection_ = false;
  bool awaitingSectionName_ = false;
  std::string section_;
  LeftOutCounts notRead_;
};

void DxfReader::NoteOtherName() {
  if (groups_.ValueIs("SECTION")) {
    sawSection_ = true;
    awaitingSectionName_ = true;
    section_.clear();
  } else if (groups_.ValueIs("ENDSEC")) {
    section_.clear();
  } else if ((section_ == "ENTITIES" || section_ == "BLOCKS") && !groups_.ValueIs("BLOCK") &&
             !groups_.ValueIs("ENDBLK") && !groups_.ValueIs("SEQEND")) {
    notRead_.Count(groups_.value);
  }
}

void DxfReader::Run() {
  groups_.value.clear();
  while (!groups_.AtEof()) {
    // Every writer puts an entity's name in a group of code 0: the same word as the value of any
    // other group (a text, a layer or block name, a class record) starts nothing.
    const bool entityName = groups_.code == 0;
    if (entityName && groups_.ValueIs("3DFACE")) Read3DFace();
    else if (entityName && groups_.ValueIs("POLYLINE")) ReadPolyline();
    else if (entityName && (groups_.ValueIs("LINE") || groups_.ValueIs("3DLINE"))) ReadLine();
    else if (entityName && groups_.ValueIs("CIRCLE")) ReadCircle();
    else if (entityName && groups_.ValueIs("ARC")) ReadArc();
    else {
      if (entityName) NoteOtherName();
      groups_.ReadLineGroup();
      // The group after a section's start names the section.
      if (awaitingSectionName_ && groups_.code == 2) section_ = groups_.value;
      awaitingSectionName_ = false;
    }
  }
  BuildMeshes();
}

void DxfReader::Read3DFace() {
  Vec3 corner[4];
  for (;;) {
    groups_.ReadLineGroup();
    const int32_t code = groups_.code;
    if (code == 0) break;
    if (code == 8) g_dxfLayerName = groups_.value;
    else
      for (int k = 0; k < 4 && !groups_.TakePoint(10 + k, corner[k]); ++k) {
      }
  }
  // A face with a corner that is no finite point is left out as a whole.
  if (!std::all_of(std::begin(corner), std::end(corner), IsFiniteVec3)) {
    notRead_.Count("3DFACE");
    return;
  }
  DxfLayerMesh& mesh = meshes_.ForLayer(g_dxfLayerName);
  mesh.AddTriangle(corner[0], corner[1], corner[2]);
  if (PointsDiffer(corner[3], corner[2])) mesh.AddTriangle(corner[0], corner[2], corner[3]);
}

void DxfReader::ReadLine() {
  const std::string entity = groups_.value;  // LINE or 3DLINE
  std::vector<Vec3> ends(2);
  for (;;) {
    groups_.ReadTerminatedGroup();
    const int32_t code = groups_.code;
    if (code == 0) break;
    if (!groups_.TakePoint(10, ends[0])) groups_.TakePoint(11, ends[1]);
  }
  AddCurveOf(entity, ends, 0, 8);
}

void DxfReader::ReadCircle() {
  Vec3 centre;
  float radius = 0.0f;
  for (;;) {
    groups_.ReadTerminatedGroup();
    const int32_t code = groups_.code;
    if (code == 0) break;
    if (!groups_.TakePoint(10, centre) && code == 40) radius = static_cast<float>(groups_.Number());
  }
  // At this distance the closed uniform cubic B-spline of the eight points passes through the circle
  // at their eight angles.
  const double distance = radius * 3.0 / (2.0 + std::cos(M_PI / 4));
  const float step = static_cast<float>(M_PI / 4);
  std::vector<Vec3> points;
  for (int k = 0; k < 8; ++k) {
    const double angle = static_cast<double>(static_cast<float>(k) * step);
    points.emplace_back(static_cast<float>(centre.x + distance * std::cos(angle)),
                        static_cast<float>(centre.y + distance * std::sin(angle)), centre.z);
  }
  AddCurveOf("CIRCLE", points, 1, 8);
}

void DxfReader::ReadArc() {
  Vec3 centre;
  double radius = 0, start = 0, end = 0;
  for (;;) {
    groups_.ReadTerminatedGroup();
    const int32_t code = groups_.code;
    if (code == 0) break;
    if (groups_.TakePoint(10, centre)) continue;
    const double v = groups_.Number();
    if (code == 40) radius = v;
    else if (code == 50) start = v;
    else if (code == 51) end = v;
  }
  // Angles that are no finite numbers give no arc (a centre or radius that is none gives points that
  // are none, and AddCurve leaves those out); finite ones are taken modulo a full turn, so that the
  // sweep lies in (0, 360] as DXF means it and the number of points stays small.
  if (!std::isfinite(start) || !std::isfinite(end)) {
    notRead_.Count("ARC");
    return;
  }
  auto turn = [](double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
  };
  start = turn(start);
  end = turn(end);
  while (end <= start) end += 360.0;  // equal angles give the full turn
  const double sweep = end - start;
  const int n = static_cast<int>(std::ceil(0.2 * sweep));
  std::vector<Vec3> points;
  for (int i = 0; i <= n; ++i) {
    const double angle = (start + i * sweep / n) * (M_PI / 180.0);
    points.emplace_back(static_cast<float>(centre.x + radius * std::cos(angle)),
                        static_cast<float>(centre.y + radius * std::sin(angle)), centre.z);
  }
  AddCurveOf("ARC", points, 0, 0);
}

void DxfReader::ReadPolyline() {
  int32_t flags = 0;
  Vec3 running;
  for (;;) {
    groups_.ReadTerminatedGroup();
    const int32_t code = groups_.code;
    if (code == 0) break;
    if (code == 8) g_dxfLayerName = groups_.value;
    else if (code == 70) flags = groups_.Integer();
    else groups_.TakePoint(10, running);
  }
  if (flags == 64) ReadPolyfaceMesh();
  else ReadPlainPolyline(running, flags);
}

void DxfReader::PassOverEntity() {
  do groups_.ReadLineGroup();
  while (groups_.code != 0);
}

void DxfReader::ReadPolyfaceMesh() {
  DxfLayerMesh& mesh = meshes_.ForLayer(g_dxfLayerName);
  const int64_t base = static_cast<int64_t>(mesh.vertices.size());
  int32_t flags = 64;
  int32_t corner[3] = {0, 0, 0};
  Vec3 p;
  while (!groups_.ValueIs("SEQEND") && !groups_.AtEof()) {
    if (!groups_.ValueIs("VERTEX")) {
      PassOverEntity();
      continue;
    }
    int32_t fourth = 0;  // unlike the first three, the fourth corner is given afresh in each record
    for (;;) {
      groups_.ReadLineGroup();
      const int32_t code = groups_.code;
      if (code == 0) break;
      if (groups_.TakePoint(10, p)) continue;
      if (code == 70) flags = groups_.Integer();
      else if (code >= 71 && code <= 73) corner[code - 71] = groups_.Integer();
      else if (code == 74) fourth = groups_.Integer();
    }
    if (flags != 128) {
      mesh.vertices.push_back(p);
      continue;
    }
    // Corner numbers count from 1 within this mesh; a negative one marks an invisible edge. A face
    // naming a corner of 0, one not (yet) read or one that is no finite point is dropped.
    const int64_t count = static_cast<int64_t>(mesh.vertices.size());
    auto vertex = [&](int32_t number) -> int64_t {
      const int64_t index = std::llabs(static_cast<long long>(number)) + base - 1;
      return number != 0 && index < count && IsFiniteVec3(mesh.vertices[static_cast<size_t>(index)]) ? index : -1;
    };
    const int64_t a = vertex(corner[0]), b = vertex(corner[1]), c = vertex(corner[2]);
    const bool quad =
        fourth != 0 && std::llabs(static_cast<long long>(fourth)) != std::llabs(static_cast<long long>(corner[2]));
    const int64_t d = quad ? vertex(fourth) : 0;
    if (a < 0 || b < 0 || c < 0 || d < 0) continue;
    mesh.AddTriangle(static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c));
    if (quad) mesh.AddTriangle(static_cast<int32_t>(a), static_cast<int32_t>(c), static_cast<int32_t>(d));
  }
}

void DxfReader::ReadPlainPolyline(Vec3 running, int32_t flags) {
  std::vector<Vec3> points;
  auto near = [](Vec3 a, Vec3 b, float within, bool inclusive) {
    const float dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y), dz = std::fabs(a.z - b.z);
    return inclusive ? dx <= within && dy <= within && dz <= within : dx < within && dy < within && dz < within;
  };
  while (groups_.ValueIs("VERTEX")) {
    for (;;) {
      groups_.ReadTerminatedGroup();
      const int32_t code = groups_.code;
      if (code == 0) break;
      groups_.TakePoint(10, running);
    }
    if (points.empty() || !near(running, points.back(), 0.00001f, true)) points.push_back(running);
  }
  if (points.empty()) return;
  // A last point on the first closes the polyline, and so does the closed flag (bit 1) that most
  // writers set instead of repeating the point; in a polygon mesh (bit 16) that bit means a closed
  // mesh direction, which a single curve cannot follow.
  int32_t closed = 0;
  if (points.size() > 2 && near(points.back(), points.front(), 0.00001f, false)) {
    closed = 1;
    points.pop_back();
  } else if (points.size() >= 2 && (flags & 1) != 0 && (flags & 16) == 0) {
    closed = 1;
  }
  AddCurveOf("POLYLINE", points, closed, 0);
}

// Leaves out the vertices that are no finite points. Only a polyface vertex can be one: it keeps its
// place while the face records are read, so that their numbers count right, but no face names it.
void DropVerticesThatAreNotFinite(DxfLayerMesh& layer) {
  if (std::all_of(layer.vertices.begin(), layer.vertices.end(), IsFiniteVec3)) return;
  std::vector<int32_t> renumbering(layer.vertices.size(), -1);
  size_t kept = 0;
  for (size_t i = 0; i < layer.vertices.size(); ++i) {
    if (!IsFiniteVec3(layer.vertices[i])) continue;
    renumbering[i] = static_cast<int32_t>(kept);
    layer.vertices[kept++] = layer.vertices[i];
  }
  layer.vertices.resize(kept);
  for (int32_t& corner : layer.corners) corner = renumbering[static_cast<size_t>(corner)];
}

void DxfReader::BuildMeshes() {
  meshes_.TakeNewestFirst([this](DxfLayerMesh& layer) {
    DropVerticesThatAreNotFinite(layer);
    const int32_t count = static_cast<int32_t>(layer.vertices.size());
    if (count == 0) return;  // no vertex: nothing to show
    WeldedPoints welded;
    const int32_t faces = static_cast<int32_t>(layer.faceSizes.size());
    std::unique_ptr<int32_t[]> sizes(faces > 0 ? new (std::nothrow) int32_t[static_cast<size_t>(faces)] : nullptr);
    std::unique_ptr<int32_t[]> corners(
        layer.corners.empty() ? nullptr : new (std::nothrow) int32_t[layer.corners.size()]);
    if (!WeldVertices(layer.vertices.data(), count, welded) || (faces > 0 && (!sizes || !corners))) {
      ShowMessage(GetUIString(10014));
      toldUser_ = true;
      return;
    }
    CFacetObject* mesh = new CFacetObject();
    if (!mesh->SetPoints(welded.count, welded.points.get())) {
      mesh->Destroy(1);
      ShowMessage(GetUIString(10014));
      toldUser_ = true;
      return;
    }
    std::copy(layer.faceSizes.begin(), layer.faceSizes.end(), sizes.get());
    for (size_t i = 0; i < layer.corners.size(); ++i)
      corners[i] = welded.renumbering[static_cast<size_t>(layer.corners[i])];
    mesh->SetFaces(faces, sizes.release(), corners.release());
    mesh->flatShaded = 0;
    if (AddToDesign(mesh)) FitTextureFrame(mesh);
  });
}

}  // namespace

const std::string& CurrentDxfLayerName() { return g_dxfLayerName; }

void ResetDxfReaderState() { g_dxfLayerName.clear(); }

int ReadDxfStream(std::FILE* file) {
  CSceneObject** const end = g_appendCell;
  bool toldUser = false, sections = false;
  std::vector<std::string> leftOut;
  // A file too large for memory ends the reading: what was added stays (one undo step), the meshes
  // gathered so far are given up, and the user is told.
  try {
    DxfReader reader(file);
    reader.Run();
    toldUser = reader.ToldUser();
    sections = reader.HasSections();
    if (!reader.NotRead().empty())
      leftOut.push_back(reader.NotRead().Listed("entity was not read.", "entities were not read."));
  } catch (const std::bad_alloc&) {
    ShowMessage(GetUIString(10014));
    toldUser = true;
  }
  const bool added = g_appendCell != end;
  // What was left out is said once; a file that gives nothing says so: a drawing without anything
  // this reader takes, or no DXF at all.
  if (!toldUser) TellImportOutcome(added, sections, leftOut);
  return added ? 1 : 0;
}

int ReadDxfFile(const std::string& path) {
  std::FILE* file = OpenFileForReading(path);
  if (!file) return 0;
  ReadDxfStream(file);
  std::fclose(file);
  RedrawAllViews();
  return 1;
}
