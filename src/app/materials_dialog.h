// Materials: the browser that gives the picked objects a material by name (a folder tree of the
// material folder and its materials as thumbnails), the editor that makes and changes material files
// with their sample pictures, and the tool that takes the material of an object clicked in a view.
//
// Material names are relative to the material folder, without the extension, with '\' between
// folders ("sub\name"), as objects and documents store them; a material outside the folder keeps its
// full path.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/color_swatch_button.h"
#include "platform/dialog.h"
#include "tools/kit/interactive_tool.h"

class CSceneObject;

inline constexpr int kCmdMaterial = 2600;
inline constexpr int kCmdEditMaterial = 2601;

inline constexpr int kMaterialsDialogId = 221;
inline constexpr int kMaterialsTreeId = 1831;  // as the model library's tree and list
inline constexpr int kMaterialsListId = 1401;

inline constexpr int kMaterialEditDialogId = 250;
inline constexpr int kMaterialAmbientId = 1001;
inline constexpr int kMaterialDiffuseId = 1002;
inline constexpr int kMaterialSpecularId = 1003;
inline constexpr int kMaterialTextureButtonId = 1004;
inline constexpr int kMaterialBumpButtonId = 1005;
inline constexpr int kMaterialReflectButtonId = 1006;
inline constexpr int kMaterialShinyButtonId = 1007;
inline constexpr int kMaterialBrowseId = 1008;
inline constexpr int kGetObjectMaterialId = 1009;
inline constexpr int kMaterialTextureMapId = 1310;
inline constexpr int kMaterialBumpMapId = 1311;
inline constexpr int kMaterialReflectionMapId = 1312;
inline constexpr int kMaterialShininessMapId = 1313;
inline constexpr int kMaterialShininessId = 1314;
inline constexpr int kMaterialTransparencyId = 1315;
inline constexpr int kMaterialNameId = 1316;
inline constexpr int kGenerateMaterialImageId = 1101;
// The editor's end code that asks for the material of an object in a view.
inline constexpr int kGetObjectMaterialResult = 11;

// The current material: the one the editor opens on and the browser shows first.
extern std::string g_currentMaterial;

// The full path of a material's file (with "mtl" added when the name has none): a relative name below
// the material folder, an absolute one as it stands. Empty when a relative name has no material
// folder to lie in.
std::string MaterialFilePath(const std::string& name);
// A chosen path as a name below `folder` ('\' between folders) when it lies inside it, else the path
// unchanged.
std::string ShortenBelowFolder(const std::string& path, const std::string& folder);

DialogTemplate MaterialsDialogTemplate();

class CMaterialsDialog : public Dialog {
 public:
  CMaterialsDialog();

  std::string materialFolder;
  std::string lastFolder;   // the folder the list showed last (a full path; empty at first)
  std::string chosenPath;   // the folder and title of the chosen material, without the extension

  bool OnInitDialog() override;
  void OnOK() override;
  void OnTreeSelChanged();
  // The folder a tree item stands for.
  std::string TreeItemFolder(int handle) const;
};

// The browser (built on first use, kept for the run): the chosen material's name relative to the
// material folder, or its full path when it lies outside; nothing when the browser was cancelled.
std::optional<std::string> BrowseMaterials();
// The Material command: the chosen material becomes current and goes to the picked objects.
void MaterialCommand();

DialogTemplate MaterialEditDialogTemplate();

class CMaterialEditDialog : public Dialog {
 public:
  CMaterialEditDialog();

  std::string name = "Gold";
  uint32_t ambient = 0x000000;   // red in the low byte
  uint32_t diffuse = 0x808080;
  uint32_t specular = 0xFFFFFF;
  int shininess = 100;
  int transparency = 0;
  std::string textureMap, bumpMap, reflectionMap, shininessMap;
  int generateImage = 1;
  CColorSwatchButton swatches[3];

  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

  // The named material file's values into the fields (the name always; the rest only when the file
  // opens and holds a material).
  void LoadMaterialIntoDialog(const std::string& materialName);
  // The fields into the material file of the dialog's name, replaced whole; false when it could not
  // be written (the old file then stays).
  bool SaveMaterialFromDialog();
  void BrowseMap(int fieldId);
  void BrowseMaterial();
  void OnSwatch(int index);
  void OnGetObjectMaterial();

 private:
  std::string& MapField(int fieldId);
};

// The Create / Edit Material command: the editor on the current material; OK saves it, renders its
// sample when asked and gives it to the picked objects; Get Object Material waits for a click on an
// object in a view and then opens the editor again on that object's material.
void EditMaterialCommand();
// The editor as it stands (null before its first use).
CMaterialEditDialog* CurrentMaterialEditDialog();
CMaterialsDialog* CurrentMaterialsDialog();

// Mode 0 gives the name to every picked object (the leaves of picked Boolean objects), one undo entry
// each; any other mode starts the material pick tool, which writes the clicked object's material into
// `name`.
void AssignMaterial(int mode, std::string& name);
// A Boolean object passes the name on to its children; any other object records its undo entry and
// takes the name.
void AssignMaterialToTree(CSceneObject* object, const char* name);

class CMaterialPickTool : public CInteractiveTool {
 public:
  CMaterialPickTool(const ToolKey& key, std::string* output);
  int CommandId() override { return 0; }
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;

  CSceneObject* picked = nullptr;
  std::string* output;
};

// Forgets both dialogs and puts "Gold" back as the current material (start-up state; tests).
void ResetMaterialDialogs();
