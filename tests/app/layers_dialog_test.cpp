// The Layers dialog and the Object Layers command on the headless backend: the rows as shown, what OK
// does to the layers and to the objects (moved with undo, unpicked on hidden or locked layers), the
// colour swatches, layer files, and Cancel.
#include "app/layers_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/layer_table.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "hotkey_test_files.h"
#include "model/curve_object.h"
#include "model/model_test_support.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "support/headless_app.h"
#include "support/test_paths.h"
#include "tools/kit/tool_services.h"

namespace {

// Layers, objects, dialog state, tools and the shell host are shared by the whole program, so the
// fixture puts each back before a test. The dialogs are scripted ahead through h.dialogs and run
// when a command opens them.
class LayersDialogTest : public ModelInViewTest<> {
 protected:
  void SetUp() override {
    StartModelTest();
    ResetObjectList();
    ResetLayerTable();
    ResetLayersDialog();
    ResetToolSlots();
    LoadBuiltInUIStrings();
    shell = &ResetRecordingShellHost();
    // An empty profile gives the names "Layer 1" to "Layer 20" and the built-in colours that the
    // tests compare with.
    MemoryProfile fresh;
    LoadLayerSettings(fresh);
    ShowModel();
  }
  void TearDown() override {
    CloseModel();
    ResetObjectList();
    ResetLayerTable();
    ResetLayersDialog();
    ResetRecordingShellHost();
    FinishModelTest();
  }

  // A curve of three points (the middle one picked) in the state and on the layer given.
  CSceneObject* Add(int state, int layer) {
    auto* curve = new CCurveObject();
    curve->SetPoints(3);
    // One picked point makes unpicking visible: PickedPoints goes from 1 to 0 when the object's
    // points are cleared.
    curve->pickFlags[1] = 1;
    CSceneObject* object = AddObject(curve, 1);
    // State and layer are set directly after the object is in the list, so a test can start from
    // combinations such as removed, or a layer outside the table.
    object->state = state;
    object->layer = layer;
    return object;
  }
  static int PickedPoints(CSceneObject* object) {
    auto* points = static_cast<CPointListObject*>(object);
    int n = 0;
    // A flag counts once whatever its non-zero value.
    for (int32_t flag : points->pickFlags) n += flag != 0;
    return n;
  }

  HeadlessApp h;
  RecordingShellHost* shell = nullptr;
};

TEST_F(LayersDialogTest, RowsShowTheLayersAndOkPutsTheEditsInForce) {
  // Locked beforehand, so that the unchecked box is seen on opening and the lock is seen to
  // survive OK.
  g_layerTable[4].editable = 0;
  int rows = 0;
  std::vector<uint32_t> swatchColours;
  std::string caption;
  // The steps are only queued here and run inside ObjectLayersCommand below. The lambda writes to
  // locals by reference, so they have to outlive that call.
  h.dialogs.Expect(kLayersDialogId)
      .Call([&](Dialog& d) {
        caption = d.Caption();
        for (int k = 0; k < kLayerCount; ++k) {
          // Each kind of control has consecutive ids, one per layer: the name of layer index 4 is
          // at kLayerNameFirstId + 4 and reads "Layer 5".
          if (d.GetItemText(kLayerNameFirstId + k) == "Layer " + std::to_string(k + 1)) ++rows;
          swatchColours.push_back(d.GetColour(kLayerSwatchFirstId + k));
        }
        EXPECT_EQ(d.IsChecked(kLayerCurrentFirstId), 1);
        EXPECT_EQ(d.IsChecked(kChangePickedLayerId), 1);
        EXPECT_EQ(d.IsChecked(kLayerEditableFirstId + 4), 0);
        EXPECT_EQ(d.IsChecked(kLayerVisibleFirstId + 4), 1);
        EXPECT_EQ(d.GetItemText(kChangePickedLayerId), "Change layer of picked objects");
      })
      .Click(kLayerCurrentFirstId + 2)
      .Check(kLayerVisibleFirstId + 2, 0)  // the new current layer hidden
      .Check(kLayerVisibleFirstId + 5, 0)
      .SetText(kLayerNameFirstId + 1, "Band")
      .Click(kLayerSwatchFirstId + 3)
      .Ok();
  // This is the answer of the colour dialog that the click on swatch 3 opens; it must be queued
  // before the command runs.
  h.dialogs.colourAnswers.push_back({0x123456u, std::nullopt});

  // Copied now, because OK changes g_layerColors[3] while the swatches were read before that
  // click.
  const std::vector<uint32_t> before(g_layerColors, g_layerColors + kLayerCount);
  // The objects pair each state with a layer that stays visible (0) or is being hidden (5), so
  // moving and unpicking can be told apart.
  CSceneObject* moved = Add(kStatePicked, 0);
  CSceneObject* hiddenPicked = Add(kStateHiddenPicked, 0);
  CSceneObject* onHiddenShown = Add(kStateShown, 5);
  CSceneObject* onHiddenHiddenPicked = Add(kStateHiddenPicked, 5);
  CSceneObject* onHiddenRemoved = Add(kStateRemoved, 5);
  CSceneObject* movedFromHidden = Add(kStatePicked, 5);

  ObjectLayersCommand();

  EXPECT_EQ(caption, "Layers");
  EXPECT_EQ(rows, 20);
  EXPECT_EQ(swatchColours, before) << "the swatches in the layer colours";
  // Row 2 was chosen as current and also had its visible box cleared; being current wins, and it
  // is neither hidden nor locked.
  EXPECT_EQ(g_currentLayer, 2);
  EXPECT_EQ(g_layerTable[2].visible, 1) << "the current layer stays visible";
  EXPECT_EQ(g_layerTable[2].editable, 1);
  EXPECT_EQ(g_layerTable[5].visible, 0);
  // Only the visible box of row 5 was cleared, so the lock follows from hiding.
  EXPECT_EQ(g_layerTable[5].editable, 0) << "a hidden layer is locked too";
  EXPECT_EQ(g_layerTable[4].editable, 0);
  EXPECT_EQ(g_layerTable[1].name, "Band");
  EXPECT_EQ(g_layerColors[3], 0x123456u);
  EXPECT_EQ(g_layerTable[3].colour, 0x123456u);

  EXPECT_EQ(moved->state, kStateShown);
  EXPECT_EQ(moved->layer, 2);
  // This object began on layer 5, which is being hidden, but it is moved to layer 2 and not left
  // behind.
  EXPECT_EQ(movedFromHidden->state, kStateShown);
  EXPECT_EQ(movedFromHidden->layer, 2);
  EXPECT_EQ(hiddenPicked->state, kStateHiddenPicked) << "hidden and picked objects keep their layer";
  EXPECT_EQ(hiddenPicked->layer, 0);
  EXPECT_EQ(onHiddenShown->state, kStateShown);
  // On a hidden layer the picked part of the state goes while the hidden part stays; a removed
  // object ends up as hidden as well.
  EXPECT_EQ(onHiddenHiddenPicked->state, kStateHidden);
  EXPECT_EQ(onHiddenRemoved->state, kStateHidden);
  // Its state was never picked, yet the picked point is cleared because the object lies on a
  // hidden layer.
  EXPECT_EQ(PickedPoints(onHiddenShown), 0);
  EXPECT_EQ(PickedPoints(hiddenPicked), 1) << "only objects on hidden or locked layers";

  // One Undo puts the moved objects back, picked, on their layers.
  UndoLastStep();
  EXPECT_EQ(moved->state, kStatePicked);
  EXPECT_EQ(moved->layer, 0);
  // Both moves come back with the single undo, each object to its own former layer: one to 0, this
  // one to 5.
  EXPECT_EQ(movedFromHidden->state, kStatePicked);
  EXPECT_EQ(movedFromHidden->layer, 5);
}

TEST_F(LayersDialogTest, WithoutChangePickedObjectsOnHiddenLayersAreOnlyUnpicked) {
  // With the change box cleared the objects keep their layers, so what happens to them comes from
  // hiding layer 6 alone.
  h.dialogs.Expect(kLayersDialogId).Check(kChangePickedLayerId, 0).Check(kLayerVisibleFirstId + 6, 0).Ok();
  CSceneObject* picked = Add(kStatePicked, 6);
  CSceneObject* hiddenPicked = Add(kStateHiddenPicked, 6);
  CSceneObject* removed = Add(kStateRemoved, 6);
  // Layer 0 stays visible and editable, so this object shows that picks elsewhere are left alone.
  CSceneObject* elsewhere = Add(kStatePicked, 0);
  // The last layer is 19, so 25 has no record to look up.
  CSceneObject* outside = Add(kStatePicked, 25);
  ObjectLayersCommand();
  EXPECT_EQ(picked->state, kStateShown);
  EXPECT_EQ(picked->layer, 6);
  EXPECT_EQ(hiddenPicked->state, kStateHidden);
  EXPECT_EQ(removed->state, kStateHidden);
  EXPECT_EQ(elsewhere->state, kStatePicked);
  EXPECT_EQ(elsewhere->layer, 0);
  EXPECT_EQ(outside->state, kStateShown) << "a layer outside the table counts as hidden and locked";

  // Shown again later, the layer stays locked unless its editable box is checked again.
  h.dialogs.Expect(kLayersDialogId).Check(kLayerVisibleFirstId + 6, 1).Ok();
  ObjectLayersCommand();
  EXPECT_EQ(g_layerTable[6].visible, 1);
  // Hiding layer 6 locked it in the first run, and checking only the visible box does not undo
  // that.
  EXPECT_EQ(g_layerTable[6].editable, 0);
}

TEST_F(LayersDialogTest, LoadingAFileThenCancelChangesNothingAndSavingReadsTheControlsFirst) {
  const std::string folder = testing_support::ScratchDirectory() + "/";
  // The file holds the name in Latin-1, so the u with umlaut is the one byte FC; the dialog shows
  // it as the UTF-8 pair C3 BC.
  hotkeytest::WriteFile(folder + "set.lyr", layertest::File({{3, "Gr\xFCn", 0xABCDEF}, {7, "Stones", 0x111111}}));
  hotkeytest::WriteFile(folder + "bad.lyr", layertest::File({}, true, "OrvaniteLayer049"));
  // The answers are used up in the order of the file buttons: two loads that fail, the save, then
  // the load that works.
  shell->fileAnswers = {{folder + "missing.lyr", 1}, {folder + "bad.lyr", 1}, {folder + "saved", 1},
                        {folder + "set.lyr", 1}};
  std::string name3;
  std::string name1;
  uint32_t swatch7 = 0;
  int visible3 = -1;
  h.dialogs.Expect(kLayersDialogId)
      .Click(kLoadLayerFileId)
      .Click(kLoadLayerFileId)
      .SetText(kLayerNameFirstId + 1, "Edited")
      .Click(kSaveLayerFileId)
      .Check(kLayerVisibleFirstId + 3, 0)
      .Click(kLoadLayerFileId)
      .Call([&](Dialog& d) {
        name3 = d.GetItemText(kLayerNameFirstId + 3);
        name1 = d.GetItemText(kLayerNameFirstId + 1);
        swatch7 = d.GetColour(kLayerSwatchFirstId + 7);
        visible3 = d.IsChecked(kLayerVisibleFirstId + 3);
      })
      .Cancel();
  CSceneObject* picked = Add(kStatePicked, 0);
  ObjectLayersCommand();
  // One message for each failed load, in click order; the save and the last load add none.
  EXPECT_EQ(shell->messages, (std::vector<std::string>{"Cannot open file!", "Invalid file format!"}));
  EXPECT_EQ(name3, "Gr\xC3\xBCn");
  EXPECT_EQ(swatch7, 0x111111u);
  // The loaded file has only layers 3 and 7, so row 1 is shown again from the working table, where
  // the save had put "Edited".
  EXPECT_EQ(name1, "Edited") << "saving read the controls into the working table";
  // The box was cleared after the save, so the working table never learnt of it, and refreshing
  // the rows checks it again.
  EXPECT_EQ(visible3, 1) << "loading does not read the controls first";
  // Cancel: the layers, the colours, the current layer and the objects as they were.
  EXPECT_EQ(g_layerTable[3].name, "Layer 4");
  // The edit reached the working table and the saved file, but Cancel keeps it out of the layers
  // in force.
  EXPECT_EQ(g_layerTable[1].name, "Layer 2");
  EXPECT_EQ(g_layerColors[7], 0x00AFAFu);
  EXPECT_EQ(picked->state, kStatePicked);

  // The answer was "saved" without an extension; the file is found as "saved.lyr".
  MemoryRecordStream saved(hotkeytest::ReadFile(folder + "saved.lyr"));
  // Emptied first, so the names below can only come from the saved file and not from the dialog's
  // last state.
  for (LayerRecord& r : g_layerTableEdit) r = LayerRecord();
  ASSERT_TRUE(ReadLayerFile(saved).accepted);
  EXPECT_EQ(g_layerTableEdit[1].name, "Edited");
  EXPECT_EQ(g_layerTableEdit[0].name, "Layer 1");
}

}  // namespace
