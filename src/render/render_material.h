// Render materials: the material file, the materials made for a render and their texture cache, and
// the shading of one pixel (a single head-light, texture, bump, reflection and shininess maps,
// transparency) and of a pixel's whole crossing list from back to front.
#pragma once

#include <cstdint>
#include <vector>
#include <string>

#include "kernel/vector_math.h"
#include "platform/image24.h"
#include "render/span_csg.h"

// The content of a material file. Colours are red, green, blue in 0..255; shininess and
// transparency 0..100; the map names are image file names (UTF-8, may be empty).
struct MaterialRecord {
  int32_t ambient[3] = {0, 0, 0};
  int32_t diffuse[3] = {128, 128, 128};
  int32_t specular[3] = {255, 255, 255};
  int32_t shininess = 100;
  int32_t transparency = 0;
  std::string textureMap;
  std::string bumpMap;
  std::string reflectionMap;
  std::string shininessMap;
};

// The magic that starts every material file.
extern const char kMaterialFileMagic[16];
// Names longer than this many bytes are cut when written and when read.
constexpr int kMaterialNameBytes = 255;

// Reads one record from the current record stream: 1, or -1 when the magic differs or the record
// is cut short (the record is then left as it was).
int ReadMaterialRecord(MaterialRecord& record);
// Writes one record to the current record stream; 1.
int WriteMaterialRecord(const MaterialRecord& record);

// Whole files: read (false when the file cannot be opened or holds no record), and write (the file
// is replaced only once it is completely written; false when anything failed).
bool ReadMaterialFile(const std::string& path, MaterialRecord& record);
bool WriteMaterialFile(const std::string& path, const MaterialRecord& record);

// The material folder (no trailing '/'): the DirMaterial setting, taken below the program folder
// unless it starts with '/'; empty when the setting is empty.
std::string GetMaterialFolder();

struct TextureImage {
  Image24 image;
  TextureImage* next = nullptr;
  std::string path;
};

struct RenderMaterial {
  RenderMaterial* next = nullptr;
  int32_t usesPosition = 0;
  int32_t usesNormal = 1;
  int32_t usesTexCoords = 0;
  int32_t usesTangents = 0;
  TextureImage* texture = nullptr;
  TextureImage* bump = nullptr;
  TextureImage* reflection = nullptr;
  TextureImage* shininessImage = nullptr;
  float ambient[3] = {0, 0, 0};
  float diffuse[3] = {0.5f, 0.5f, 0.5f};
  float specular[3] = {1, 1, 1};
  float threshold = 1.0f;
  float transparency = 0.0f;
  int32_t mappingType = 0;
  Matrix4 mappingMatrix;  // zero with element 15 = 1
};

extern RenderMaterial* g_renderMaterials;
extern TextureImage* g_textureCache;
extern float g_lightColour[3];
// halfHeight, yDirection, centreY, centreX.
extern float g_renderViewport[4];
extern float g_shadedDepth;

// Fills a material from the named material file (defaults when it is missing). With no name only
// the defaults are set.
void InitRenderMaterial(RenderMaterial& material, const char* name, bool loadMaps);
// A new material pushed at the front of g_renderMaterials.
RenderMaterial* NewRenderMaterial(const char* name, bool loadMaps);
// The material of an object: maps only outside flat mode; in flat mode the diffuse colour is
// screen-blended with three quarters of the ambient colour.
RenderMaterial* MakeObjectMaterial(const char* name);
// The cached image read from exactly this path, else a newly read one; null when it cannot be read.
TextureImage* FindTexture(const std::string& path);
// Frees the texture cache, then every material.
void FreeRenderMaterials();

// The span engine's material hooks: attribute query, flat vertex colour, resource release.
void InstallRenderMaterialHooks();

void SetLightColour(float r, float g, float b);
// Flat-mode lighting of a view-space normal with the light colour.
void FlatVertexColour(Vec3 normal, float rgb[3]);
// The engine's flat vertex colour: the light takes the material's diffuse colour.
void FlatVertexColourOfMaterial(const RenderMaterial* material, Vec3 normal, float rgb[3]);

// Diffuse and specular factors of a normal under the head-light with the shininess threshold.
void LightingTerms(Vec3 normal, float threshold, float& diffuseFactor, float& specularFactor);
// Bilinear texel colour at (u, v), channels red, green, blue in 0..1; coordinates wrap.
void TextureLookup(const Image24& image, float u, float v, float rgb[3]);
// Bilinear intensity gradient at (u, v).
void BumpGradient(const Image24& image, float u, float v, float& du, float& dv);
// Texture coordinates of a pixel by the material's mapping type (Q = position x mapping matrix).
void MappedCoordinates(const RenderMaterial& material, Vec3 position, float& u, float& v);

// Shades one surface point into the pixel (three bytes blue, green, red that hold what lies behind).
void ShadePixel(const RenderMaterial* material, uint8_t* pixel, int x, int y, float u, float v, Vec3 position,
                Vec3 normal, Vec3 tangentU, Vec3 tangentV);
// A row's shading put off until its crossings are all known: what a pixel's crossing list (pairs,
// nearest first) shows, in the order it is shaded (the far side of a transparent surface first),
// each surface point with its attributes as they were at its pixel. Shading a row's requests one after the other lets the
// processor work on several pixels at once.
struct ShadeRequest {
  const RenderMaterial* material;
  float depth;
  int32_t x;
  float u, v;
  Vec3 position, normal, tangentU, tangentV;
};
// The requests of a pixel's crossing list, appended to the queue; leading pairs thinner than 0.001
// are given back, the rest stays in *cell for the caller to give back.
void QueueCrossingShades(DepthCrossing** cell, int x, std::vector<ShadeRequest>& queue);
// Shades the requests of row y in order into the row's pixels (three bytes each), pixel x at
// row + 3 (x - x0); g_shadedDepth ends as the last request's depth.
void ShadeRequests(const std::vector<ShadeRequest>& queue, uint8_t* row, int x0, int y);
// Gives back the leading pairs thinner than 0.001.
void DropThinLeadingPairs(DepthCrossing** cell);
inline bool LeadingPairIsThin(const DepthCrossing* list) {
  return list != nullptr && list->next != nullptr && list->depth - list->next->depth < 0.001f;
}

// Frees materials and textures and puts the shading globals back to their start values.
void ResetRenderMaterialState();
