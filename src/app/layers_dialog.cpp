/*
 * Runs the Layers dialog and applies its result to the scene. Opening copies g_layerTable to
 * g_layerTableEdit and on to the controls; OK goes the same way back, while Cancel leaves the
 * table in force as it was. Layer files are read into and written from the working copy, so
 * loading one changes only what the dialog shows. After OK, ObjectLayersCommand sets the display
 * colours, settles the switches, moves the picked objects if asked and unpicks what can no longer
 * be picked.
 */
#include "app/layers_dialog.h"

#include <cmath>

#include "app/dialog_files.h"
#include "app/dialog_texts.h"
#include "app/shell.h"
#include "platform/dialog_kit.h"
#include "platform/program_state.h"
#include "app/ui_strings.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/scene_model.h"
#include "tools/kit/cv_picks.h"
#include "tools/kit/tool_services.h"

namespace {

constexpr char kLayerFilesFilter[] = "Orvanite Layer Files (*.lyr)|*.lyr|All Files (*.*)|*.*|";
constexpr int kRowTop = 15;
constexpr int kRowStep = 12;

// Each file button keeps its filter choice for the rest of the run.
int g_loadLayerFilterIndex = 1;
int g_saveLayerFilterIndex = 1;

constexpr uint32_t kIconFace = 0xF0F0F0;
constexpr uint32_t kIconInk = 0x000000;

Canvas PencilIcon() {
  Canvas icon(16, 16, kIconFace);
  // A pencil lying from the lower left to the upper right: the point, the body and the end.
  for (int i = 0; i < 11; ++i) {
    int x = 3 + i;
    int y = 12 - i;
    icon.SetPixel(x, y - 1, kIconInk);
    icon.SetPixel(x + 1, y, kIconInk);
    // The first two steps get no body, which leaves the tip as ink only.
    if (i > 1) icon.SetPixel(x, y, 0x00C0FF);  // the yellow body between its edges
  }
  icon.SetPixel(2, 13, kIconInk);
  icon.SetPixel(3, 13, kIconInk);
  icon.SetPixel(2, 12, kIconInk);
  return icon;
}

Canvas EyeIcon() {
  Canvas icon(16, 16, kIconFace);
  for (int x = 1; x < 15; ++x) {
    // The lids: two arcs that meet at the corners of the eye.
    double t = (x - 7.5) / 7.0;
    // Half the height of an ellipse around row 8: x = 1 gives 1 and x = 7 gives 4, so the lids
    // span rows 4 to 12.
    int h = static_cast<int>(std::lround(4.0 * std::sqrt(std::max(0.0, 1.0 - t * t))));
    icon.SetPixel(x, 8 - h, kIconInk);
    icon.SetPixel(x, 8 + h, kIconInk);
  }
  for (int y = 6; y <= 10; ++y) {
    for (int x = 6; x <= 10; ++x) {
      int dx = x - 8;
      int dy = y - 8;
      // Squared distances from the centre (8, 8): up to 1 is the dark pupil, up to 4 the coloured
      // ring around it.
      if (dx * dx + dy * dy <= 4) icon.SetPixel(x, y, dx * dx + dy * dy <= 1 ? kIconInk : 0xA05020);
    }
  }
  return icon;
}

}  // namespace

DialogTemplate LayersDialogTemplate() {
  DialogTemplate t;
  t.id = kLayersDialogId;
  t.caption = "Layers";
  t.cx = 240;
  t.cy = 298;
  t.Add(ControlKind::kPicture, -1, "", 17, 1, 16, 16).imageId = kEditableIconId;
  t.Add(ControlKind::kPicture, -1, "", 32, 1, 16, 16).imageId = kVisibleIconId;
  for (int k = 0; k < kLayerCount; ++k) {
    // The last row, k = 19, starts at 15 + 12 * 19 = 243 and ends above the check box at 260. More
    // layers would need a taller dialog.
    const int y = kRowTop + kRowStep * k;
    t.Add(ControlKind::kRadioButton, kLayerCurrentFirstId + k, "", 7, y, 11, 11,
          kStyleTabStop | (k == 0 ? kStyleGroup : 0u));
    t.Add(ControlKind::kCheckBox, kLayerEditableFirstId + k, "", 22, y, 10, 11, kStyleTabStop);
    t.Add(ControlKind::kCheckBox, kLayerVisibleFirstId + k, "", 38, y, 10, 11, kStyleTabStop);
    t.Add(ControlKind::kColourSwatch, kLayerSwatchFirstId + k, "", 54, y, 12, 10, kStyleTabStop);
    t.Add(ControlKind::kEdit, kLayerNameFirstId + k, "", 72, y, 160, 12, kStyleTabStop | kStyleBorder);
  }
  t.Add(ControlKind::kCheckBox, kChangePickedLayerId, "Change layer of picked objects", 8, 260, 164, 13,
        kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kPushButton, kLoadLayerFileId, "Load Layer File", 7, 278, 82, 15, kStyleTabStop);
  t.Add(ControlKind::kPushButton, kSaveLayerFileId, "Save Layer File", 91, 278, 82, 15, kStyleTabStop);
  AddOkCancelButtonsStacked(t, 183, 260, 18, 50, 15);
  return t;
}

void RegisterLayerIcons() {
  RegisterDialogImage(kEditableIconId, PencilIcon());
  RegisterDialogImage(kVisibleIconId, EyeIcon());
}

CLayersDialog::CLayersDialog(int current, int change)
    : Dialog(LayersDialogTemplate()), currentLayer(current), changePicked(change) {
  // The pictures above the columns are known before the window that shows them is made.
  if (!FindDialogImage(kEditableIconId) || !FindDialogImage(kVisibleIconId)) RegisterLayerIcons();
  for (int k = 0; k < kLayerCount; ++k) {
    // k is captured by value, so each swatch keeps its own row after the loop has ended.
    MapClick(kLayerSwatchFirstId + k, [this, k] { OnLayerColor(k); });
  }
  MapClick(kLoadLayerFileId, [this] { LoadLayerFile(); });
  MapClick(kSaveLayerFileId, [this] { SaveLayerFile(); });
}

// Only these two values go through the exchange; the rows are carried by ShowLayerTable and
// ReadLayerTable.
void CLayersDialog::DoDataExchange(DataExchange& dx) {
  dx.Radio(kLayerCurrentFirstId, currentLayer);
  dx.Check(kChangePickedLayerId, changePicked);
}

bool CLayersDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDialogTexts(*this, 31800,
                 {{kIdOk, 1}, {kIdCancel, 2}, {kChangePickedLayerId, 31801}, {kLoadLayerFileId, 31802},
                  {kSaveLayerFileId, 31803}});
  for (int k = 0; k < kLayerCount; ++k) {
    // Refreshes the working copy at each opening, which drops whatever a cancelled dialog or a
    // loaded file left in it.
    g_layerTableEdit[k] = g_layerTable[k];
    // Attached before ShowLayerTable, which sets the colour of every swatch.
    swatches[k].Attach(*this, kLayerSwatchFirstId + k);
  }
  ShowLayerTable();
  return true;
}

void CLayersDialog::ShowLayerTable() {
  for (int k = 0; k < kLayerCount; ++k) {
    const LayerRecord& record = g_layerTableEdit[k];
    SetItemText(kLayerNameFirstId + k, record.name);
    CheckButton(kLayerEditableFirstId + k, record.editable ? 1 : 0);
    CheckButton(kLayerVisibleFirstId + k, record.visible ? 1 : 0);
    swatches[k].SetColour(record.colour);
  }
}

// The colour comes from the swatch because OnLayerColor changes only the swatch, never the working
// table.
void CLayersDialog::ReadLayerTable() {
  for (int k = 0; k < kLayerCount; ++k) {
    LayerRecord& record = g_layerTableEdit[k];
    record.name = GetItemText(kLayerNameFirstId + k);
    record.editable = IsChecked(kLayerEditableFirstId + k) ? 1 : 0;
    record.visible = IsChecked(kLayerVisibleFirstId + k) ? 1 : 0;
    record.colour = swatches[k].Colour();
  }
}

void CLayersDialog::OnLayerColor(int layer) {
  if (IsLayerIndex(layer)) swatches[layer].PickColor();
}

void CLayersDialog::LoadLayerFile() {
  // The callback reports whether the magic matched, so a file that is cut short still counts as
  // read and its complete records are shown.
  if (!ReadPromptedFile(g_loadLayerFilterIndex, kLayerFilesFilter,
                        [](FileRecordStream& file) { return ReadLayerFile(file).accepted; }))
    return;
  // The controls are not read first: what was edited since the dialog opened goes back to the
  // working table, now with the file's names and colours.
  ShowLayerTable();
  Invalidate();
}

void CLayersDialog::SaveLayerFile() {
  // The controls are read once the file is open, so that the file holds what the dialog shows.
  WritePromptedFile(g_saveLayerFilterIndex, kLayerFilesFilter, [this](const std::string& path) {
    return WriteFileWhole(path, [this] {
      // This also updates the working table, so edits made before a save survive a later load,
      // apart from the names and colours the file replaces.
      ReadLayerTable();
      WriteLayerFile(*GetCurrentStream());
    });
  });
}

void CLayersDialog::OnOK() {
  // The controls must reach the working table before it is copied; otherwise edits since the last
  // save or load would be lost.
  ReadLayerTable();
  for (int k = 0; k < kLayerCount; ++k) g_layerTable[k] = g_layerTableEdit[k];
  Dialog::OnOK();
}

void ObjectLayersCommand() {
  // The box for moving picked objects starts ticked each time, whatever was chosen before.
  CLayersDialog dialog(g_currentLayer, 1);
  if (dialog.DoModal() != kIdOk) return;
  // A value outside the layers, such as no button checked, keeps the old current layer, so the
  // indexing below stays in range.
  if (IsLayerIndex(dialog.currentLayer)) g_currentLayer = dialog.currentLayer;
  for (int i = 0; i < kLayerCount; ++i) {
    g_layerColors[i] = dialog.swatches[i].Colour();
    // A hidden layer is locked as well, so that nothing unseen can be picked.
    if (!g_layerTable[i].visible) g_layerTable[i].editable = 0;
  }
  // After the hiding above, so that the current layer stays usable even when it was hidden.
  g_layerTable[g_currentLayer].visible = 1;
  g_layerTable[g_currentLayer].editable = 1;
  ReturnToPickTool();
  if (dialog.changePicked) {
    for (CSceneObject* object : PickedObjects()) {
      // Recorded before the state and layer change, so that the saved copy holds the old values.
      RecordUndo(object, kUndoSavedCopy);
      object->state = kStateShown;
      object->layer = g_currentLayer;
    }
  }
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, -1, 0)) {
    // Objects with a negative state are left alone.
    if (object->state < 0) continue;
    // Runs after the move above, so moved objects are judged by the current layer, which is
    // visible and editable by now.
    if (IsLayerVisible(object->layer) && IsLayerEditable(object->layer)) continue;
    // Hidden objects stay hidden and the others fall back to plainly shown, which drops a pick.
    // Picks within the object are cleared separately below.
    object->state = object->state >= kStateHidden ? kStateHidden : kStateShown;
    ClearCvPicks(object, 0, 0);
  }
  RedrawAllViews();
}

void ResetLayersDialog() {
  g_loadLayerFilterIndex = 1;
  g_saveLayerFilterIndex = 1;
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetLayersDialog);
}  // namespace
