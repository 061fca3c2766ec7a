// Material files, render materials, the texture cache and per-pixel shading.
#include "render/render_material.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/settings.h"
#include "app/shell.h"
#include "model/material_names.h"
#include "model/record_stream.h"
#include "platform/file_reading.h"
#include "platform/program_state.h"
#include "platform/shell_paths.h"
#include "view/bmp_file.h"

// Sixteen characters without a closing zero, so it has to be compared and written by length, not
// as a C string.
const char kMaterialFileMagic[16] = {'Q', 'U', 'I', 'L', 'L', 'E', 'R', 'N', 'M', 'A', 'T', 'L', '0', '1', '0', '0'};

RenderMaterial* g_renderMaterials = nullptr;
// The cache owns its images; materials only point into it, and several may share one entry.
TextureImage* g_textureCache = nullptr;
float g_lightColour[3] = {1, 1, 1};
float g_renderViewport[4] = {0, 0, 0, 0};
float g_shadedDepth = 0;

// ---------------------------------------------------------------------------------------------
// Material records and files

namespace {

// The cut to kMaterialNameBytes counts the bytes as stored, before the conversion to UTF-8, and
// WriteName cuts after its conversion, so both limits measure the same thing. A null string gives
// an empty name.
std::string ReadName() {
  char* text = ReadCountedString();
  if (text == nullptr) return std::string();
  const std::string name = RecordNameToUtf8(text, static_cast<int>(std::min<size_t>(std::strlen(text), kMaterialNameBytes)));
  delete[] text;
  return name;
}

void WriteName(const std::string& name) {
  std::string bytes = Utf8ToRecordName(name.c_str());
  if (bytes.size() > static_cast<size_t>(kMaterialNameBytes)) bytes.resize(kMaterialNameBytes);
  WriteCountedString(bytes.c_str(), static_cast<int>(bytes.size()));
}

int32_t ClampInt(int32_t value, int32_t low, int32_t high) { return std::max(low, std::min(high, value)); }

bool Readable(const std::string& path) {
  const int fd = OpenFileDescriptorForReading(path);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

int ReadMaterialRecord(MaterialRecord& record) {
  char magic[16];
  ReadBytes(magic, 16);
  if (StreamAtEnd() || std::memcmp(magic, kMaterialFileMagic, 16) != 0) return -1;
  // Everything is read into a local record and copied out only at the end, so a failure half way
  // leaves the caller's values alone.
  MaterialRecord read;
  // This order is the file layout: eleven integers, then four names. WriteMaterialRecord has to
  // keep the same order.
  int32_t* values[11] = {&read.ambient[0],  &read.ambient[1],  &read.ambient[2], &read.diffuse[0],
                         &read.diffuse[1],  &read.diffuse[2],  &read.specular[0], &read.specular[1],
                         &read.specular[2], &read.shininess, &read.transparency};
  for (int32_t* value : values) *value = ReadI32();
  read.textureMap = ReadName();
  read.bumpMap = ReadName();
  read.reflectionMap = ReadName();
  read.shininessMap = ReadName();
  // A record cut short is no record.
  if (StreamAtEnd()) return -1;
  record = read;
  return 1;
}

int WriteMaterialRecord(const MaterialRecord& record) {
  WriteBytes(kMaterialFileMagic, 16);
  const int32_t values[11] = {record.ambient[0],  record.ambient[1],  record.ambient[2], record.diffuse[0],
                              record.diffuse[1],  record.diffuse[2],  record.specular[0], record.specular[1],
                              record.specular[2], record.shininess, record.transparency};
  for (int32_t value : values) WriteI32(value);
  WriteName(record.textureMap);
  WriteName(record.bumpMap);
  WriteName(record.reflectionMap);
  WriteName(record.shininessMap);
  return 1;
}

bool ReadMaterialFile(const std::string& path, MaterialRecord& record) {
  FileRecordStream stream(path, "rb");
  if (!stream.IsOpen()) return false;
  // The record functions work on the current stream, which the guard sets. It is declared after
  // the stream and so destroyed first, while the stream still exists.
  CurrentStreamGuard guard(&stream);
  return ReadMaterialRecord(record) == 1;
}

bool WriteMaterialFile(const std::string& path, const MaterialRecord& record) {
  if (path.empty()) return false;
  return WriteFileWhole(path, [&record] { WriteMaterialRecord(record); });
}

std::string GetMaterialFolder() {
  const std::string& setting = g_settings.DirMaterial;
  if (setting.empty()) return std::string();
  // The loop that follows strips trailing slashes but stops at one character, so the root folder
  // "/" stays as it is.
  std::string folder = setting[0] == '/' ? setting : GetProgramDirectory() + StoredNameToPath(setting);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// ---------------------------------------------------------------------------------------------
// Render materials and textures

void InitRenderMaterial(RenderMaterial& material, const char* name, bool loadMaps) {
  // Every field has its default before anything else: objects without a name exist.
  RenderMaterial* const next = material.next;
  // The link is carried over the reset, so filling a material that already hangs in
  // g_renderMaterials does not cut off the rest of the list.
  material = RenderMaterial{};
  material.next = next;
  if (name == nullptr || name[0] == '\0') return;
  const std::string fileName = AppendDefaultExtension(name, "mtl");
  const std::string folder = GetMaterialFolder();
  std::string path;
  if (!folder.empty()) path = ResolveStoredName(folder, fileName);
  // The material folder comes first, then the current folder. When neither holds a readable record
  // the defaults set above stay.
  if (!Readable(path)) path = ResolveStoredName(".", fileName);
  MaterialRecord record;
  if (Readable(path) && ReadMaterialFile(path, record)) {
    for (int c = 0; c < 3; ++c) {
      material.ambient[c] = static_cast<float>(ClampInt(record.ambient[c], 0, 255)) / 255.0f;
      material.diffuse[c] = static_cast<float>(ClampInt(record.diffuse[c], 0, 255)) / 255.0f;
      material.specular[c] = static_cast<float>(ClampInt(record.specular[c], 0, 255)) / 255.0f;
    }
    // The threshold is where the highlight starts in LightingTerms. Shininess 100 gives 0.999
    // squared, about 0.998. The small offset keeps 1 - threshold above the 0.001 that
    // LightingTerms demands before it divides.
    const float s = 0.01f * static_cast<float>(ClampInt(record.shininess, 0, 100)) - 0.001f;
    material.threshold = s * s;
    material.transparency = 0.01f * static_cast<float>(ClampInt(record.transparency, 0, 100));
    if (loadMaps) {
      // The two arrays belong together by index: names[k] is loaded into maps[k].
      TextureImage** maps[4] = {&material.texture, &material.bump, &material.reflection, &material.shininessImage};
      const std::string* names[4] = {&record.textureMap, &record.bumpMap, &record.reflectionMap, &record.shininessMap};
      for (int k = 0; k < 4; ++k) {
        if (names[k]->empty()) continue;
        const std::string mapName = AppendDefaultExtension(*names[k], "bmp");
        std::string mapPath;
        if (!folder.empty()) {
          // A map is looked for in TxtrMap, then in the material folder, then in the current
          // folder. If it cannot be read, FindTexture returns null and the material is shaded
          // without that map.
          mapPath = ResolveStoredName(folder + "/TxtrMap", mapName);
          if (!Readable(mapPath)) mapPath = ResolveStoredName(folder, mapName);
        }
        if (!Readable(mapPath)) mapPath = ResolveStoredName(".", mapName);
        *maps[k] = FindTexture(mapPath);
      }
    }
  }
  // Only texture and bump are looked up by surface coordinates. Reflection and shininess maps are
  // looked up by the normal, so they ask for nothing more. The position is needed because
  // MappedCoordinates may derive u and v from it.
  const bool textured = material.texture != nullptr || material.bump != nullptr;
  material.usesPosition = material.usesTexCoords = textured ? 1 : 0;
  material.usesTangents = material.bump != nullptr ? 1 : 0;
  material.usesNormal = 1;
}

RenderMaterial* NewRenderMaterial(const char* name, bool loadMaps) {
  RenderMaterial* material = new RenderMaterial;
  InitRenderMaterial(*material, name, loadMaps);
  material->next = g_renderMaterials;
  g_renderMaterials = material;
  return material;
}

RenderMaterial* MakeObjectMaterial(const char* name) {
  RenderMaterial* material = NewRenderMaterial(name, g_spanShadingMode != 0);
  if (g_spanShadingMode == 0)
    for (int c = 0; c < 3; ++c) {
      // With ambient 0.4 and diffuse 0.5, a is 0.3 and the result 0.3 + 0.5 - 0.15 = 0.65. For
      // inputs in 0..1 the blend cannot pass 1.
      const float a = 0.75f * material->ambient[c];
      const float d = material->diffuse[c];
      material->diffuse[c] = a + d - a * d;
    }
  return material;
}

// Paths are compared as plain text, so two spellings of one file make two entries. A failed read
// is not remembered, and the next request tries the file again. The pointer is valid until
// FreeRenderMaterials.
TextureImage* FindTexture(const std::string& path) {
  for (TextureImage* t = g_textureCache; t != nullptr; t = t->next)
    if (t->path == path) return t;
  TextureImage* texture = new TextureImage;
  texture->path = path;
  if (ReadBmpFile(path, texture->image) != 1 || texture->image.pixels == nullptr) {
    FreeImage24(texture->image);
    delete texture;
    return nullptr;
  }
  texture->next = g_textureCache;
  g_textureCache = texture;
  return texture;
}

// Every pointer to a material or texture is dead after this, including those in queued
// ShadeRequests, so the queue must be shaded before. Each head moves on before its element is
// deleted, which leaves both lists empty and a second call harmless.
void FreeRenderMaterials() {
  while (g_textureCache != nullptr) {
    TextureImage* t = g_textureCache;
    g_textureCache = t->next;
    FreeImage24(t->image);
    delete t;
  }
  while (g_renderMaterials != nullptr) {
    RenderMaterial* m = g_renderMaterials;
    g_renderMaterials = m->next;
    delete m;
  }
}

namespace {

// Tells which sample attributes the shading of this material will read. A null material is shaded
// with the defaults, which need the normal alone.
uint32_t AttributesOf(const RenderMaterial* material) {
  if (material == nullptr) return kSampleNormal;
  uint32_t needs = kSampleNormal;
  if (material->usesPosition) needs |= kSamplePosition;
  if (material->usesTexCoords) needs |= kSampleTexture;
  if (material->usesTangents) needs |= kSampleTangents;
  return needs;
}

}  // namespace

void InstallRenderMaterialHooks() {
  g_materialAttributeQuery = AttributesOf;
  g_flatVertexColour = FlatVertexColourOfMaterial;
  g_releaseRenderResources = FreeRenderMaterials;
}

// ---------------------------------------------------------------------------------------------
// Lighting

void SetLightColour(float r, float g, float b) {
  g_lightColour[0] = r;
  g_lightColour[1] = g;
  g_lightColour[2] = b;
}

void FlatVertexColour(Vec3 n, float rgb[3]) {
  // A normal facing away is turned round, so both sides of a surface are lit. One within 0.001 of
  // edge-on stays and is clamped to black if its z is negative.
  if (n.z < -0.001f) n = NegateVec3(n);
  n = n.Normalized();
  const float d = std::max(0.0f, std::min(1.0f, n.z));
  for (int c = 0; c < 3; ++c) rgb[c] = std::min(1.0f, g_lightColour[c] * d);
}

// The material's diffuse colour is passed through g_lightColour, which keeps it after the call. A
// null material counts as the default grey of 0.5.
void FlatVertexColourOfMaterial(const RenderMaterial* material, Vec3 normal, float rgb[3]) {
  static const RenderMaterial kDefault{};
  const RenderMaterial& m = material != nullptr ? *material : kDefault;
  SetLightColour(m.diffuse[0], m.diffuse[1], m.diffuse[2]);
  FlatVertexColour(normal, rgb);
}

void LightingTerms(Vec3 normal, float s, float& diffuseFactor, float& specularFactor) {
  if (normal.z < 0) normal = NegateVec3(normal);
  normal = normal.Normalized();
  const float nl = normal.z;  // normal . (0, 0, 1)
  float d = std::max(0.0f, nl);
  // This is the z part of the light direction mirrored at the normal, 2 z z - 1. For z = 0.9 it is
  // 0.62; with s = 0.25 the specular factor is (0.62 - 0.25) / 0.75, about 0.49.
  const float rz = 2.0f * nl * normal.z - 1.0f;
  // With a threshold of 1, as in a default material, k is 0 and a highlight appears only where rz
  // reaches 1.
  const float k = (1.0f - s >= 0.001f) ? 1.0f / (1.0f - s) : 0.0f;
  float specular;
  if (rz < 0)
    specular = 0;
  else if (rz >= 1)
    specular = 1;
  else
    specular = std::max(0.0f, rz - s) * k;
  diffuseFactor = std::min(1.0f, d);
  specularFactor = std::min(1.0f, specular);
}

namespace {

// std::floor, without the library call where the value fits a 64-bit integer (the shading calls it
// for every texel it looks up).
inline double Floor(double f) {
  // The negated test also sends NaN to std::floor. Casting such a value, or one beyond the 64-bit
  // range, would be undefined.
  if (!(f > -9.0e18 && f < 9.0e18)) return std::floor(f);
  const double whole = static_cast<double>(static_cast<int64_t>(f));
  // The cast cuts towards zero, so -2.5 becomes -2, which is above the value, and one is taken off
  // to give -3.
  return whole > f ? whole - 1 : whole;
}

// A coordinate times the image size split into a whole texel index (wrapped into 0..n-1) and the
// fraction; not-finite coordinates count as 0.
inline void WrapCoordinate(float t, int32_t n, int32_t& index, float& fraction) {
  double f = static_cast<double>(t) * n;
  if (!std::isfinite(f)) f = 0;
  const double whole = Floor(f);
  fraction = static_cast<float>(f - whole);
  if (whole >= 0 && whole < n) {  // already inside the image: the remainder is the value itself
    index = static_cast<int32_t>(whole);
    return;
  }
  // fmod keeps the sign of its input, hence the correction. For t = -0.25 and n = 10, f is -2.5,
  // whole is -3, the fraction 0.5 and the index 7.
  double wrapped = std::fmod(whole, static_cast<double>(n));
  if (wrapped < 0) wrapped += n;
  index = static_cast<int32_t>(wrapped);
  if (index < 0 || index >= n) index = 0;
}

const uint8_t* Texel(const Image24& image, int32_t x, int32_t y) {
  return image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.rowBytes) + static_cast<size_t>(x) * 3;
}

// Sums the three channels, 0..765. Indices may lie outside the image and are wrapped, so
// BumpGradient can ask for neighbours past either edge: x = -1 in a width of 4 becomes 3.
int32_t Intensity(const Image24& image, int32_t x, int32_t y) {
  const int32_t w = image.width, h = image.height;
  x = ((x % w) + w) % w;
  y = ((y % h) + h) % h;
  const uint8_t* p = Texel(image, x, y);
  return p[0] + p[1] + p[2];
}

// Must hold before any wrapping, which divides by the width and height.
bool Usable(const Image24& image) { return image.pixels != nullptr && image.width > 0 && image.height > 0; }

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Equals 1 - (1 - a)(1 - b): 0 leaves the other value unchanged, and two values in 0..1 stay
// within it.
float Screen(float a, float b) { return a + b - a * b; }

// acos and asin of a quotient that rounding may have carried just past 1.
float SafeAcos(double v) { return static_cast<float>(std::acos(std::max(-1.0, std::min(1.0, v)))); }
float SafeAsin(double v) { return static_cast<float>(std::asin(std::max(-1.0, std::min(1.0, v)))); }

constexpr double kPi = 3.14159265358979323846;

}  // namespace

namespace {

// The bilinear lookup, inline where the shading calls it per pixel.
inline void LookupTexel(const Image24& image, float u, float v, float rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (!Usable(image)) return;
  int32_t ix, iy;
  float fu, fv;
  WrapCoordinate(u, image.width, ix, fu);
  WrapCoordinate(v, image.height, iy, fv);
  // The right and lower neighbours wrap as well, so a repeated image blends across its seam.
  const int32_t ix1 = (ix + 1) % image.width;
  const int32_t iy1 = (iy + 1) % image.height;
  const uint8_t* p00 = Texel(image, ix, iy);
  const uint8_t* p10 = Texel(image, ix1, iy);
  const uint8_t* p01 = Texel(image, ix, iy1);
  const uint8_t* p11 = Texel(image, ix1, iy1);
  const float w00 = (1 - fu) * (1 - fv), w10 = fu * (1 - fv), w01 = (1 - fu) * fv, w11 = fu * fv;
  for (int c = 0; c < 3; ++c) {
    const int byte = 2 - c;  // red is the third byte
    rgb[c] = (w00 * p00[byte] + w10 * p10[byte] + w01 * p01[byte] + w11 * p11[byte]) / 255.0f;
  }
}

}  // namespace

void TextureLookup(const Image24& image, float u, float v, float rgb[3]) { LookupTexel(image, u, v, rgb); }

void BumpGradient(const Image24& image, float u, float v, float& du, float& dv) {
  du = dv = 0;
  if (!Usable(image)) return;
  int32_t ix, iy;
  float fu, fv;
  WrapCoordinate(u, image.width, ix, fu);
  WrapCoordinate(v, image.height, iy, fv);
  const float weights[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
  const int32_t columns[4] = {ix, ix + 1, ix, ix + 1};
  const int32_t rows[4] = {iy, iy, iy + 1, iy + 1};
  for (int k = 0; k < 4; ++k) {
    const int32_t cx = columns[k], cy = rows[k];
    // Each of the four surrounding texels adds the difference between its two neighbours, weighted
    // as in the bilinear lookup. This makes the slope change smoothly between texels.
    du += weights[k] * static_cast<float>(Intensity(image, cx + 1, cy) - Intensity(image, cx - 1, cy));
    dv += weights[k] * static_cast<float>(Intensity(image, cx, cy + 1) - Intensity(image, cx, cy - 1));
  }
  // 765 is three channels of 255, so the gradient ends in -1..1.
  du /= 765.0f;
  dv /= 765.0f;
}

void MappedCoordinates(const RenderMaterial& material, Vec3 position, float& u, float& v) {
  // Type 0 keeps the surface's own u and v, which the caller passed in.
  if (material.mappingType == 0) return;
  const Vec3 q = TransformPoint(position, material.mappingMatrix);
  if (material.mappingType == 1) {
    u = (q.x + 1) / 2;
    v = (q.y + 1) / 2;
    return;
  }
  const double r2 = static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y;
  // The angle round the z axis. acos covers half a turn, 0..0.5, and the next line mirrors the
  // other half: for q = (0, -1) u is first 0.25, then 0.75. On the axis there is no angle and the
  // division is avoided.
  u = r2 < 1e-5 ? 0.0f : static_cast<float>(SafeAcos(q.x / std::sqrt(r2)) / (2 * kPi));
  if (q.y < 0) u = 1 - u;
  if (material.mappingType == 2) {
    v = (q.z + 1) / 2;
  } else {
    // The remaining types take v from the height angle: asin runs from minus to plus a quarter
    // turn, which becomes 0..1 from bottom to top.
    const double big = r2 + static_cast<double>(q.z) * q.z;
    v = big < 1e-5 ? 0.0f : static_cast<float>(SafeAsin(q.z / std::sqrt(big)) / kPi + 0.5);
  }
  if (!std::isfinite(u)) u = 0;
  if (!std::isfinite(v)) v = 0;
}

namespace {

const RenderMaterial kDefaultMaterial{};

// The shading of one pixel; inline into both callers, the attributes read where they lie.
inline void ShadeWithMaterial(const RenderMaterial& m, uint8_t* pixel, int x, int y, float depth, float u, float v,
                              const Vec3& P, const Vec3& B, const Vec3& C, const Vec3& D) {
  Vec3 N = B.Normalized();
  float Dc[3] = {m.diffuse[0], m.diffuse[1], m.diffuse[2]};
  float Ac[3] = {m.ambient[0], m.ambient[1], m.ambient[2]};
  float t = m.transparency;
  if (m.mappingType != 0) MappedCoordinates(m, P, u, v);
  if (m.bump != nullptr) {
    float du, dv;
    BumpGradient(m.bump->image, u, v, du, dv);
    // The tangents are tilted along the normal by the slope of the bump image, and their cross
    // product is the normal of the tilted surface.
    const Vec3 a = AddVec3(C.Normalized(), Vec3TimesScalar(N, du));
    const Vec3 b = AddVec3(D.Normalized(), Vec3TimesScalar(N, dv));
    const Vec3 bumped = CrossVec3(a, b);
    // Without usable tangents the surface keeps its own normal.
    if (DotVec3(bumped, bumped) > 1e-10f && std::isfinite(bumped.x) && std::isfinite(bumped.y) &&
        std::isfinite(bumped.z))
      N = bumped.Normalized();
  }
  // The diffuse and specular factors light a surface without a reflection map only.
  float diffuseFactor = 0, specularFactor = 0;
  // Taken before the normal is leaned towards the eye below, so the head-light sees the true or
  // bumped normal. The reflection and shininess lookups use the leaned one.
  if (m.reflection == nullptr) LightingTerms(N, m.threshold, diffuseFactor, specularFactor);
  if (m.texture != nullptr) {
    float T[3];
    LookupTexel(m.texture->image, u, v, T);
    for (int c = 0; c < 3; ++c) {
      // A black texel leaves the diffuse colour as it is and a white one makes it white. The
      // ambient colour is then multiplied by this blended value, so the order of the two lines
      // matters.
      Dc[c] = Screen(T[c], Dc[c]);
      Ac[c] = Ac[c] * Dc[c];
    }
  }
  // The eye sees the point from a finite distance: the normal leans towards the eye a little.
  const float halfHeight = g_renderViewport[0], yDirection = g_renderViewport[1];
  const float centreY = g_renderViewport[2], centreX = g_renderViewport[3];
  // The eye lies eight half heights along z. At the image centre E is (0, 0, 1) and the correction
  // below vanishes.
  const Vec3 E = Vec3(centreX - static_cast<float>(x), (centreY - static_cast<float>(y)) * yDirection,
                      8 * halfHeight - depth)
                     .Normalized();
  const float ne = DotVec3(N, E);
  if (ne > 0.1f) {
    // k rises from 0 at ne = 0.1 to 0.5 at ne = 1, so the lean sets in without a visible step.
    const float k = ((ne - 0.1f) / ne) * (5.0f / 9.0f);
    N = SubtractVec3(N, Vec3TimesScalar(SubtractVec3(E, Vec3(0, 0, 1)), k)).Normalized();
  }
  float colour[3];
  if (m.reflection == nullptr) {
    for (int c = 0; c < 3; ++c) {
      Dc[c] *= diffuseFactor;
      // The ambient colour is a lower limit for the diffuse light, not added to it. The highlight
      // is screened on top.
      colour[c] = Screen(std::max(Dc[c], Ac[c]), specularFactor * m.specular[c]);
    }
  } else {
    float R[3];
    LookupTexel(m.reflection->image, (N.x + 1) / 2, (N.y + 1) / 2, R);
    for (int c = 0; c < 3; ++c) {
      // The map darkens below 1 and brightens above it, and both branches give Dc at mm = 1. For
      // Dc = 0.5, R = 0.5 gives 0.3, while R = 1 gives 0.2 * 0.5 * 4 + 0.5 = 0.9.
      const float mm = 1.2f * R[c];
      colour[c] = mm <= 1 ? mm * Dc[c] : (mm - 1) * (1 - Dc[c]) * 4 + Dc[c];
    }
    // A bright reflection hides what lies behind: the brightest channel lowers the transparency,
    // and at 1 the point is opaque.
    t *= 1 - std::min(1.0f, std::max({R[0], R[1], R[2]}));
  }
  if (m.shininessImage != nullptr) {
    float S[3];
    LookupTexel(m.shininessImage->image, (N.x + 1) / 2, (N.y + 1) / 2, S);
    for (int c = 0; c < 3; ++c) colour[c] = Screen(colour[c], S[c]);
    t *= 1 - std::min(1.0f, std::max({S[0], S[1], S[2]}));
  }
  if (N.z < 0) N = NegateVec3(N);
  // Transparency falls towards the silhouette, to three quarters at N.z = 0. At N.z = 0.25 the
  // factor is 0.75 + 4 * 0.0625 = 1, so it joins the rest smoothly.
  if (N.z < 0.25f) t *= 0.75f + 4 * N.z * N.z;
  for (int c = 0; c < 3; ++c) {
    const int byte = 2 - c;
    // The pixel still holds what lies behind, which is why surfaces have to be shaded from back to
    // front.
    if (t > 0) colour[c] = (1 - t) * colour[c] + t * (static_cast<float>(pixel[byte]) / 255.0f);
    // Rounded to the nearest byte: the value lies in 0.5 .. 255.5, where truncation is the floor.
    const float value = Clamp01(std::isfinite(colour[c]) ? colour[c] : 0.0f) * 255.0f + 0.5f;
    pixel[byte] = static_cast<uint8_t>(static_cast<int>(value));
  }
}

}  // namespace

// The depth is not a parameter but comes from g_shadedDepth, which the caller has to set
// beforehand.
void ShadePixel(const RenderMaterial* material, uint8_t* pixel, int x, int y, float u, float v, Vec3 P, Vec3 B,
                Vec3 C, Vec3 D) {
  ShadeWithMaterial(material != nullptr ? *material : kDefaultMaterial, pixel, x, y, g_shadedDepth, u, v, P, B, C,
                    D);
}

void DropThinLeadingPairs(DepthCrossing** cell) {
  while (LeadingPairIsThin(*cell)) {
    // Both crossings are taken out of the list before they go back to the pool. The loop then
    // tests the pair that has moved to the front: depths 5.0 and 4.9995 differ by 0.0005 and are
    // dropped.
    DepthCrossing* first = *cell;
    DepthCrossing* second = first->next;
    *cell = second->next;
    g_depthCrossingPool.GiveBack(first);
    g_depthCrossingPool.GiveBack(second);
  }
}

void QueueCrossingShades(DepthCrossing** cell, int x, std::vector<ShadeRequest>& queue) {
  DropThinLeadingPairs(cell);
  DepthCrossing* crossing = *cell;
  if (crossing == nullptr) return;
  const SurfaceSample* s = crossing->span != nullptr ? crossing->span->sample : nullptr;
  const RenderMaterial* material = s != nullptr ? s->material : nullptr;
  // The rest of the list is queued before this crossing, so the far side is shaded first. Passing
  // the address of the link lets the inner call unlink thin pairs, now paired from the next
  // crossing on. An opaque material ends the recursion, and nothing behind it is queued.
  if (material != nullptr && material->transparency > 0) QueueCrossingShades(&crossing->next, x, queue);
  if (s == nullptr)
    queue.push_back({material, crossing->depth, x, 0, 0, Vec3(), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)});
  else
    queue.push_back({material, crossing->depth, x, s->u, s->v, s->position, s->normal, s->tangentU, s->tangentV});
}

// Requests for one pixel must stay in their order, since each blends with the bytes the one before
// has written. An empty queue leaves g_shadedDepth unchanged.
void ShadeRequests(const std::vector<ShadeRequest>& queue, uint8_t* row, int x0, int y) {
  for (const ShadeRequest& r : queue)
    ShadeWithMaterial(r.material != nullptr ? *r.material : kDefaultMaterial,
                      row + static_cast<size_t>(r.x - x0) * 3, r.x, y, r.depth, r.u, r.v, r.position, r.normal,
                      r.tangentU, r.tangentV);
  if (!queue.empty()) g_shadedDepth = queue.back().depth;
}

void ResetRenderMaterialState() {
  FreeRenderMaterials();
  SetLightColour(1, 1, 1);
  for (float& f : g_renderViewport) f = 0;
  g_shadedDepth = 0;
}

// The constant exists for its initialiser, which registers the reset during static initialisation.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kRender, ResetRenderMaterialState);
