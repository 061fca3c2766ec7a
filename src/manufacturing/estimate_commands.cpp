// The estimate, ring size, diamond size and extend-to-solid commands and their dialogs.
#include "manufacturing/estimate_commands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/dialog_texts.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "manufacturing/estimates.h"
#include "platform/dialog_kit.h"
#include "platform/program_state.h"
#include "tools/copy/facet_commands.h"
#include "tools/kit/point_input.h"
#include "tools/kit/tool_services.h"

// Runs the dialogs behind the estimate, ring, diamond and extend commands and turns their answers
// into messages, a diameter or a facet extension. A command opens its dialog with DoModal, reads
// the fields only after OK (or Setup, for the vector dialog), then calls the measuring or
// extending code and shows a text when there is one. The dialog objects are kept between openings,
// so the country, the row and the vector carry over as the next starting values, while the gravity
// is set afresh. An accepted ring size is left in g_circleDiameter for the next circle.
float g_circleDiameter = 1.0f;

namespace {

// Spacing of the rays in model units, also used as the depth unit. At 0.05 a square unit takes 20
// x 20 = 400 rays; halving the cell makes that 1600.
constexpr float kEstimateCell = 0.05f;

RunDialog<CEstimateDialog, StateLayer::kApp> g_estimateDialog;
RunDialog<CRingSizeDialog, StateLayer::kApp> g_ringSizeDialog;
RunDialog<CDiamondSizeDialog, StateLayer::kApp> g_diamondSizeDialog;
RunDialog<CExtendFacetDialog, StateLayer::kApp> g_extendFacetDialog;

void ResetEstimateCommands() {
  g_circleDiameter = 1.0f;  // the dialogs of the run reset themselves
}

// The initializer is what matters: it registers the reset while the program's statics are set up,
// and the bool only gives that call a place to stand.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetEstimateCommands);

// Cuts the text at 255 characters rather than overrun the buffer. The values go straight to a C
// format, so strings must be passed as c_str().
std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

DialogTemplate NewTemplate(int id, int cx, int cy) {
  DialogTemplate t;
  t.id = id;
  t.cx = cx;
  t.cy = cy;
  return t;
}

// Grams per cubic centimetre. Entry k belongs to UI string 32910 + k, so both lists must keep the
// same order; entry 0 is the one the Estimate dialog opens with.
const double kGravities[7] = {19.3, 18.1800698, 16.47650237, 14.51900223, 12.8, 10.5, 21.4};

// The number of a specific-gravity text: the whole text, or what stands before the bracketed name
// that the list's items carry ("19.300  [Gold(24K)]").
std::string GravityNumberText(const std::string& text) {
  const size_t open = text.find('['), last = text.find_last_not_of(" \t");
  // The bracket counts only when the last character that is not a blank or tab closes it. The
  // blanks before it stay, so "19.300  [Gold(24K)]" gives "19.300  ", while a typed "19.3" comes
  // back whole.
  if (open != std::string::npos && last != std::string::npos && text[last] == ']') return text.substr(0, open);
  return text;
}

}  // namespace

std::string VolumeMessage(float volume) {
  // The negated test turns away a NaN as well as 0 and the -1 of a cancelled estimate.
  if (!(volume > 0.0f)) return "";
  return Format("%s = %g cubic %s", GetUIString(10132).c_str(), static_cast<double>(volume), "mm");
}

std::string WeightMessage(const std::string& specificGravityText, float volume) {
  if (!(volume > 0.0f)) return "";
  // 0 when the text is no number (the dialog takes none such).
  const double gravity = ReadTypedNumber(GravityNumberText(specificGravityText)).value_or(0.0);
  // Cubic millimetres times grams per cubic centimetre need the factor 0.001 to give grams: 500
  // cubic mm at 19.3 weigh 9.65 grams.
  double w = gravity * volume * 0.001;
  const char* unit = "grams";
  if (w >= 1000.0) {
    w *= 0.001;
    unit = "kilograms";
  }
  return Format("%s = %g %s", GetUIString(10133).c_str(), w, unit);
}

std::string CenterOfGravityMessage(Vec3 c) {
  return Format("%s\n\n    X = %8.2f\n    Y = %8.2f\n    Z = %8.2f", GetUIString(10136).c_str(),
                static_cast<double>(c.x), static_cast<double>(c.y), static_cast<double>(c.z));
}

std::vector<std::string> SpecificGravityItems() {
  std::vector<std::string> items;
  for (int k = 0; k < 7; ++k) {
    const std::string& text = GetUIString(32910 + k);
    // The last five characters of the UI text are dropped to leave the bare name; a text of five
    // or fewer gives an empty name.
    const std::string name = text.size() > 5 ? text.substr(0, text.size() - 5) : "";
    // The weight is later read back from this text, so its three decimals are what counts:
    // 18.1800698 is listed, and weighed, as 18.180.
    items.push_back(Format("%6.3f  [%s]", kGravities[k], name.c_str()));
  }
  return items;
}

// ---------------------------------------------------------------------------------------------

CEstimateDialog::CEstimateDialog() : Dialog([] {
  // The base class takes a finished template, so a lambda builds it and runs at once. It runs
  // before the members of this class exist and must not touch them.
  DialogTemplate t = NewTemplate(254, 200, 60);
  t.Add(ControlKind::kStatic, 1801, "Specific gravity", 7, 9, 70, 8);
  t.Add(ControlKind::kComboDropDown, 1201, "", 80, 7, 110, 80, kStyleTabStop);
  AddOkCancelButtons(t, 80, 38);
  return t;
}()) {}

bool CEstimateDialog::OnInitDialog() {
  SetDialogTexts(*this, 32900, {{1801, 32901}, {kIdOk, 1}, {kIdCancel, 2}});
  // Emptied first, so that the items cannot pile up on those of an earlier filling.
  ResetContent(1201);
  const std::vector<std::string> items = SpecificGravityItems();
  for (const std::string& item : items) AddString(1201, item);
  // Every opening starts at 24-carat gold, whatever was chosen last.
  specificGravity = items[0];
  return Dialog::OnInitDialog();
}

void CEstimateDialog::DoDataExchange(DataExchange& dx) {
  // The text is exchanged before the check, because the check reads the number out of
  // specificGravity.
  dx.ComboText(1201, specificGravity);
  dx.CheckDouble(1201, GravityNumberText(specificGravity), kMinSpecificGravity, kMaxSpecificGravity);
}

// ---------------------------------------------------------------------------------------------

const std::vector<RingSize>& RingSizeTable(int country) {
  // The tables are static, so the returned reference stays good after the call. Each runs from the
  // smallest size to the largest.
  static const std::vector<RingSize> uk = {
      {"A", 12.07f}, {"B", 12.46f}, {"C", 12.85f}, {"D", 13.25f}, {"E", 13.64f}, {"F", 14.03f}, {"G", 14.42f},
      {"H", 14.82f}, {"I", 15.22f}, {"J", 15.61f}, {"K", 16.0f},  {"L", 16.4f},  {"M", 16.79f}, {"N", 17.18f},
      {"O", 17.58f}, {"P", 17.97f}, {"Q", 18.36f}, {"R", 18.76f}, {"S", 19.15f}, {"T", 19.55f}, {"U", 19.94f},
      {"V", 20.33f}, {"W", 20.73f}, {"X", 21.12f}, {"Y", 21.51f}, {"Z", 21.91f}};
  // Sizes below 10 carry a leading blank so that the labels share one width.
  static const std::vector<RingSize> us = {
      {" 1.0", 12.34f}, {" 1.5", 12.75f}, {" 2.0", 13.16f}, {" 2.5", 13.56f}, {" 3.0", 13.97f},
      {" 3.5", 14.38f}, {" 4.0", 14.78f}, {" 4.5", 15.19f}, {" 5.0", 15.6f},  {" 5.5", 16.0f},
      {" 6.0", 16.4f},  {" 6.5", 16.82f}, {" 7.0", 17.22f}, {" 7.5", 17.63f}, {" 8.0", 18.03f},
      {" 8.5", 18.45f}, {" 9.0", 18.87f}, {" 9.5", 19.28f}, {"10.0", 19.76f}, {"10.5", 20.17f},
      {"11.0", 20.6f},  {"11.5", 21.01f}, {"12.0", 21.41f}, {"12.5", 21.82f}, {"13.0", 22.23f}};
  // The label is the inner circumference in millimetres, so the diameter is the label divided by
  // pi: 50 / 3.1416 = 15.92.
  static const std::vector<RingSize> europe = {
      {"38", 12.1f},  {"39", 12.41f}, {"40", 12.73f}, {"41", 13.05f}, {"42", 13.37f}, {"43", 13.69f},
      {"44", 14.01f}, {"45", 14.32f}, {"46", 14.64f}, {"47", 14.96f}, {"48", 15.28f}, {"49", 15.6f},
      {"50", 15.92f}, {"51", 16.23f}, {"52", 16.55f}, {"53", 16.87f}, {"54", 17.19f}, {"55", 17.51f},
      {"56", 17.83f}, {"57", 18.14f}, {"58", 18.46f}, {"59", 18.78f}, {"60", 19.1f},  {"61", 19.42f},
      {"62", 19.74f}, {"63", 20.05f}, {"64", 20.37f}, {"65", 20.69f}, {"66", 21.01f}, {"67", 21.33f},
      {"68", 21.65f}, {"69", 21.96f}};
  // A country other than 1 or 2 falls back to the United Kingdom table.
  return country == 1 ? us : country == 2 ? europe : uk;
}

CRingSizeDialog::CRingSizeDialog() : Dialog([] {
  DialogTemplate t = NewTemplate(152, 220, 130);
  // The group style here and again on the list box bounds the three radio buttons as one group.
  // Their ids must stay consecutive, since country is worked out as the id minus 1501.
  t.Add(ControlKind::kRadioButton, 1501, "United Kingdom", 7, 7, 80, 10, kStyleTabStop | kStyleGroup);
  t.Add(ControlKind::kRadioButton, 1502, "United States", 7, 20, 80, 10);
  t.Add(ControlKind::kRadioButton, 1503, "Europe", 7, 33, 80, 10);
  t.Add(ControlKind::kListBox, 1401, "", 95, 7, 118, 95,
        kStyleTabStop | kStyleBorder | kStyleGroup | kStyleMultiColumn | kStyleNotify)
      .columnWidth = 64;
  AddOkCancelButtons(t, 100, 110);
  return t;
}()) {}

// Position k in the list is position k in the table, which lets RingSizeCommand use the chosen row
// directly as a subscript.
void CRingSizeDialog::FillList() {
  ResetContent(1401);
  for (const RingSize& size : RingSizeTable(country)) AddString(1401, size.label);
}

bool CRingSizeDialog::OnInitDialog() {
  SetDialogTexts(*this, 33900, {{1501, 33901}, {1502, 33902}, {1503, 33903}, {kIdOk, 1}, {kIdCancel, 2}});
  FillList();
  return Dialog::OnInitDialog();
}

void CRingSizeDialog::DoDataExchange(DataExchange& dx) {
  dx.Radio(1501, country);
  dx.ListIndex(1401, row);
}

bool CRingSizeDialog::OnNotify(const DialogEvent& event) {
  if (event.notify == Notify::kClicked && event.id >= 1501 && event.id <= 1503) {
    // Another country: its labels, and no row until the user clicks one.
    country = event.id - 1501;
    FillList();
    // The same index means another size in another table: row 4 is E with 13.64 in the first and
    // 3.0 with 13.97 in the second.
    row = -1;
    return true;
  }
  return false;
}

bool RingSizeCommand() {
  CRingSizeDialog& dialog = RingSizeDialog();
  if (dialog.DoModal() != kIdOk) return false;
  const std::vector<RingSize>& table = RingSizeTable(dialog.country);
  // OK without a row of the shown table makes no circle.
  if (dialog.row < 0 || dialog.row >= static_cast<int>(table.size())) return false;
  // The range was checked against the table of the same country, so the cast cannot wrap a
  // negative row. Row 10 of the United Kingdom table, K, sets 16.0.
  g_circleDiameter = table[static_cast<size_t>(dialog.row)].diameter;
  return true;
}

// ---------------------------------------------------------------------------------------------

float DiamondDiameter(float value, int unit) {
  if (unit != 1) return value;
  // Adding 0.5 before cutting rounds to whole hundredths: half a carat gives 0.7937 x 650 + 0.5 =
  // 516.4, cut to 516, so 5.16 mm.
  return static_cast<float>(std::trunc(std::pow(value, 0.3333333432674408f) * 650.0f + 0.5f) * 0.01);
}

CDiamondSizeDialog::CDiamondSizeDialog() : Dialog([] {
  DialogTemplate t = NewTemplate(153, 180, 50);
  t.Add(ControlKind::kEdit, 1301, "", 7, 7, 70, 12, kStyleTabStop | kStyleBorder);
  t.Add(ControlKind::kComboDropList, 1201, "", 84, 7, 60, 40, kStyleTabStop);
  AddOkCancelButtons(t, 60, 30);
  return t;
}()) {}

bool CDiamondSizeDialog::OnInitDialog() {
  SetDialogTexts(*this, 34000, {{kIdOk, 1}, {kIdCancel, 2}});
  ResetContent(1201);
  // The order of these two strings is the meaning of unit: index 0 is mm and index 1 is carat, as
  // DiamondDiameter tests it.
  AddString(1201, "mm");
  AddString(1201, "carat");
  return Dialog::OnInitDialog();
}

void CDiamondSizeDialog::DoDataExchange(DataExchange& dx) {
  // The lower limit keeps an accepted size above 0, which AskDiamondDiameter returns for a dialog
  // not ended with OK.
  dx.Float(1301, value, 0.01f, 1000.0f);
  dx.ComboIndex(1201, unit);
}

float AskDiamondDiameter() {
  CDiamondSizeDialog& dialog = DiamondSizeDialog();
  if (dialog.DoModal() != kIdOk) return 0.0f;
  return DiamondDiameter(dialog.value, dialog.unit);
}

// ---------------------------------------------------------------------------------------------

CExtendFacetDialog::CExtendFacetDialog() : Dialog([] {
  DialogTemplate t = NewTemplate(210, 200, 60);
  const char* labels[3] = {"X", "Y", "Z"};
  // Edit 1302 + k holds component k, in the order DoDataExchange reads them. For k = 1 the label
  // stands at 69 and its edit, 1303, at 79.
  for (int k = 0; k < 3; ++k) {
    t.Add(ControlKind::kStatic, 1810 + k, labels[k], 7 + 62 * k, 9, 8, 8);
    t.Add(ControlKind::kEdit, 1302 + k, "", 17 + 62 * k, 7, 48, 12, kStyleTabStop | kStyleBorder);
  }
  t.Add(ControlKind::kPushButton, 1001, "Setup", 7, 38, 50, 14, kStyleTabStop);
  AddOkCancelButtons(t, 80, 38);
  return t;
}()) {}

bool CExtendFacetDialog::OnInitDialog() {
  SetDialogTexts(*this, 33000, {{1001, 33001}, {kIdOk, 1}, {kIdCancel, 2}});
  return Dialog::OnInitDialog();
}

void CExtendFacetDialog::DoDataExchange(DataExchange& dx) {
  dx.Float(1302, vector.x);
  dx.Float(1303, vector.y);
  dx.Float(1304, vector.z);
}

bool CExtendFacetDialog::OnNotify(const DialogEvent& event) {
  if (event.notify == Notify::kClicked && event.id == 1001) {
    // The typed numbers are stored first, and the dialog ends only if they are accepted. The code
    // 1001 then tells ExtendFacetCommand to start the vector input instead of extending.
    if (UpdateData(true)) EndDialog(1001);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------

CEstimateDialog& EstimateDialog() {
  return g_estimateDialog.Get();
}
CRingSizeDialog& RingSizeDialog() {
  return g_ringSizeDialog.Get();
}
CDiamondSizeDialog& DiamondSizeDialog() {
  return g_diamondSizeDialog.Get();
}
CExtendFacetDialog& ExtendFacetDialog() {
  return g_extendFacetDialog.Get();
}

void VolumeCommand() {
  ReturnToPickTool();
  BeginWaitCursor();
  const float v = SolidsVolume(kEstimateCell, kEstimateVolume);
  EndWaitCursor();
  const std::string text = VolumeMessage(v);
  if (!text.empty()) ShowMessage(text, kEstimateCaption);
}

void WeightCommand() {
  CEstimateDialog& dialog = EstimateDialog();
  // The question comes before the switch to the pick tool, so a cancel leaves the current tool as
  // it was.
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  BeginWaitCursor();
  const float v = SolidsVolume(kEstimateCell, kEstimateWeight);
  EndWaitCursor();
  const std::string text = WeightMessage(dialog.specificGravity, v);
  if (!text.empty()) ShowMessage(text, kEstimateCaption);
}

void CenterOfGravityCommand() {
  // Keeps the current tool and shows no wait cursor; a cancel shows nothing.
  Vec3 centre;
  if (SolidsCenterOfGravity(centre, kEstimateCell)) ShowMessage(CenterOfGravityMessage(centre), kEstimateCaption);
}

void ExtendFacetCommand() {
  CExtendFacetDialog& dialog = ExtendFacetDialog();
  const int code = dialog.DoModal();
  if (code == kIdOk) {
    ReturnToPickTool();
    ExtendFacetsToSolid(dialog.vector.x, dialog.vector.y, dialog.vector.z);
  } else if (code == 1001) {
    // The address stays good after this command returns, because it points into the dialog object
    // kept for the run and not into a local copy.
    StartVectorInput(&dialog.vector, kCmdExtendFacet, 1);
  }
}
