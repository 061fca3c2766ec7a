// The Render to File dialog and command.
#include "render/render_to_file.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "app/dialog_texts.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "platform/dialog_kit.h"
#include "platform/shell_paths.h"
#include "app/progress.h"
#include "view/background_image.h"
#include "render/software_renderer.h"
#include "tools/kit/tool_services.h"

namespace {

// Asks for a picture's settings in one dialog object kept for the run, renders the current view
// with them and opens the result. Data exchange moves the settings between the controls and the
// dialog's public members, which the command reads after OK. Rendering writes BMP data only, so a
// .jpg name goes through a temporary BMP that is converted and then deleted. The chosen background
// is set just before rendering and reset right after it.
constexpr char kImageFilter[] = "BMP Files (*.bmp)|*.bmp|JPEG Files (*.jpg)|*.jpg|";
const char* const kResolutions[] = {"100 x 100",   "320 x 240",   "640 x 480",  "800 x 600",
                                    "1024 x 768", "1280 x 1024", "1600 x 1200"};

// Case does not matter, so "A.JPG" matches; "a.jpeg" ends in "jpeg" without the dot and takes the
// BMP path. The cast to unsigned char is needed because tolower is undefined for negative char
// values.
bool EndsWithJpg(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".jpg";
}

RunDialog<CRenderToFileDialog, StateLayer::kRender> g_renderToFileDialog;

}  // namespace

DialogTemplate RenderToFileTemplate() {
  DialogTemplate t;
  t.id = kRenderToFileDialogId;
  t.caption = "Render to File";
  t.cx = 250;
  t.cy = 150;
  t.Add(ControlKind::kEdit, kRenderFileNameId, "", 7, 7, 170, 14, kStyleTabStop | kStyleBorder).maxLength = 250;
  t.Add(ControlKind::kPushButton, kRenderImageFileId, "Image File", 183, 7, 60, 14, kStyleTabStop);
  // The label ids 1802 to 1804 are used again in OnInitDialog to give these labels their texts, so
  // a changed id must change in both places.
  t.Add(ControlKind::kStatic, 1802, "Resolution", 7, 28, 60, 8);
  t.Add(ControlKind::kEdit, kRenderWidthId, "", 7, 40, 40, 14, kStyleTabStop | kStyleBorder | kStyleNumber);
  t.Add(ControlKind::kEdit, kRenderHeightId, "", 52, 40, 40, 14, kStyleTabStop | kStyleBorder | kStyleNumber);
  t.Add(ControlKind::kListBox, kRenderResolutionListId, "", 7, 58, 85, 70,
        kStyleTabStop | kStyleBorder | kStyleNotify);
  t.Add(ControlKind::kStatic, 1803, "Background color", 105, 28, 70, 8);
  t.Add(ControlKind::kColourSwatch, kRenderBackgroundId, "", 183, 26, 60, 14, kStyleTabStop);
  t.Add(ControlKind::kStatic, 1804, "Anti-aliasing", 105, 48, 70, 8);
  t.Add(ControlKind::kComboDropList, kRenderAntiAliasId, "", 183, 46, 60, 50, kStyleTabStop);
  t.Add(ControlKind::kCheckBox, kRenderOutlineId, "Outline drawing", 105, 68, 75, 10, kStyleTabStop);
  t.Add(ControlKind::kEdit, kRenderEdgeId, "", 183, 66, 60, 14, kStyleTabStop | kStyleBorder | kStyleNumber);
  AddOkCancelButtons(t, {.x = 129, .y = 129, .cancelX = 188, .cancelY = 129, .cx = 55});
  return t;
}

CRenderToFileDialog::CRenderToFileDialog() : Dialog(RenderToFileTemplate()) {
  MapNotify(kRenderResolutionListId, Notify::kSelChange, [this](const DialogEvent&) { OnResolutionChange(); });
  MapClick(kRenderImageFileId, [this] { OnImageFile(); });
  MapClick(kRenderBackgroundId, [this] { OnBackground(); });
}

bool CRenderToFileDialog::OnInitDialog() {
  SetDialogTexts(*this, 32400,
                 {{kIdOk, 1}, {kIdCancel, 2}, {kRenderImageFileId, 32401}, {1802, 32402}, {1803, 32403},
                  {1804, 32404}, {kRenderOutlineId, 32405}});
  ResetContent(kRenderResolutionListId);
  for (const char* r : kResolutions) AddString(kRenderResolutionListId, r);
  backgroundSwatch_.Attach(*this, kRenderBackgroundId);
  ResetContent(kRenderAntiAliasId);
  // The entries sit at indexes 0 to 2 and the command adds 1, so the default index 2 means 3 x 3
  // samples per pixel. They go in before the base class call, since an index can only be selected
  // once its entry exists.
  for (const char* a : {"1", "2", "3"}) AddString(kRenderAntiAliasId, a);
  return Dialog::OnInitDialog();
}

void CRenderToFileDialog::DoDataExchange(DataExchange& dx) {
  dx.Text(kRenderFileNameId, fileName, 250);
  dx.Int(kRenderWidthId, width, 1, 10000);
  dx.Int(kRenderHeightId, height, 1, 10000);
  dx.Check(kRenderOutlineId, outline);
  dx.Int(kRenderEdgeId, edgeParameter, 1, 100);
  dx.ComboIndex(kRenderAntiAliasId, antiAliasIndex);
  if (dx.Saving())
    background = backgroundSwatch_.Colour();
  else
    backgroundSwatch_.SetColour(background);
}

void CRenderToFileDialog::OnResolutionChange() {
  const int index = GetCurSel(kRenderResolutionListId);
  if (index < 0) return;
  const std::string text = GetItemString(kRenderResolutionListId, index);
  int w = 0, h = 0;
  char word[16] = {0};
  // "640 x 480" gives w = 640, word = "x" and h = 480. The limit of 15 leaves room for the
  // terminating zero in `word`; a number that was not read stays 0 and leaves its edit box alone.
  if (std::sscanf(text.c_str(), "%d %15s %d", &w, word, &h) < 1) return;
  if (w > 0) SetItemText(kRenderWidthId, std::to_string(w));
  if (h > 0) SetItemText(kRenderHeightId, std::to_string(h));
}

void CRenderToFileDialog::OnImageFile() {
  int filterIndex = 1;
  const std::string current = GetItemText(kRenderFileNameId);
  const char* chosen = PromptFileName(false, filterIndex, kImageFilter, nullptr, current.c_str(), nullptr);
  if (chosen == nullptr) return;
  const std::string path = chosen;
  // The first exchange takes over what was typed in the other controls, which the second would
  // otherwise overwrite with old values. The new name is set between them, because the first
  // replaces fileName with the edit box's text.
  UpdateData(true);
  fileName = path;
  UpdateData(false);
}

void CRenderToFileDialog::OnBackground() { backgroundSwatch_.PickColor(); }

CRenderToFileDialog& RenderToFileDialog() {
  return g_renderToFileDialog.Get();
}

void DestroyRenderToFileDialog() { g_renderToFileDialog.Reset(); }

void RenderToFileCommand() {
  CRenderToFileDialog& dialog = RenderToFileDialog();
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  const std::string name = dialog.fileName;
  const bool jpeg = EndsWithJpg(name);
  // A JPEG is made from a BMP rendered first into the user's private temporary folder.
  const std::string target = jpeg ? MakePrivateTempFile("orva", ".bmp") : AppendDefaultExtension(name, "bmp");
  const uint32_t c = dialog.background;
  SetRenderBackgroundColour(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                            static_cast<int>((c >> 16) & 0xFF));
  // Starts as failed because an empty target never reaches RenderToFile; the missing temporary
  // file is then reported like a failed write.
  RenderOutcome outcome = RenderOutcome::kFailed;
  const int result = target.empty() ? -1
                                    : RenderToFile(target, dialog.width, dialog.height, dialog.antiAliasIndex + 1,
                                                   dialog.outline != 0, dialog.edgeParameter, &outcome);
  ResetRenderBackgroundColour();
  if (result < 0) {
    // A cancelled JPEG loses its partial BMP here. A cancelled BMP stays at its path with the rows
    // written so far, but is not opened.
    if (jpeg && !target.empty()) {
      std::error_code ec;
      std::filesystem::remove(target, ec);
    }
    // A cancel is the user's choice; only a picture that could not be written is reported.
    if (outcome == RenderOutcome::kFailed) ShowWriteFailure();
    return;
  }
  std::string picture = target;
  if (jpeg) {
    // The temporary BMP is removed whether or not the conversion worked; the error_code form keeps
    // a failed delete from throwing.
    const bool converted = ConvertImageFile(target, name);
    std::error_code ec;
    std::filesystem::remove(target, ec);
    if (!converted) {
      ShowWriteFailure();
      return;
    }
    picture = name;
  }
  ShellOpen(picture);
}
