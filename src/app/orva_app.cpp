#include "app/orva_app.h"

#include <filesystem>
#include <system_error>

#include "app/button_pictures.h"
#include "app/desktop_registration.h"
#include "app/hotkeys.h"
#include "app/layer_table.h"
#include "app/main_frame.h"
#include "app/menus.h"
#include "app/orva_doc.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/splash.h"
#include "app/ui_strings.h"
#include "app/version.h"
#include "view/orva_view.h"

namespace {

DocStrings OrvaDocStrings() {
  DocStrings strings;
  strings.docName = "Orva";
  strings.fileNewName = "Orva";
  strings.filterName = "Orvanite Files (*.ozd)";
  strings.filterExt = ".ozd";
  strings.regFileTypeId = "Orvanite.Document";
  strings.regFileTypeName = "Orva Document";
  return strings;
}

constexpr char kUntitledName[] = "Untitled";

}  // namespace

COrvaApp* TheApp() { return dynamic_cast<COrvaApp*>(Application::Current()); }

COrvaApp::COrvaApp(Backend& backend) : Application(backend, kApplicationName) {
  MapCommand(kCmdAppAbout, [this] { OnAppAbout(); });
  MapCommand(kCmdHomePage, [this] { OnHomePage(); });
}

COrvaApp::~COrvaApp() {
  // An About box still up at the end goes with the application.
  if (g_splashWindow) g_splashWindow->Close();
}

CMainFrame* COrvaApp::Frame() const { return dynamic_cast<CMainFrame*>(GetMainFrame()); }

void COrvaApp::Step(StartupStep step) {
  if (onStartupStep) onStartupStep(step);
}

bool COrvaApp::InitInstance(const std::vector<std::string>& args) {
  Step(StartupStep::kFrameworkInit);

  Step(StartupStep::kDocTemplate);
  auto views = viewFactory ? viewFactory : [] { return std::unique_ptr<View>(std::make_unique<COrvaView>()); };
  if (AddDocTemplate(std::make_unique<DocTemplate>(
          kDocTemplateId, OrvaDocStrings(), [] { return std::make_unique<COrvaDoc>(); },
          [] { return std::make_unique<CChildFrame>(); }, views)) == nullptr)
    return false;

  Step(StartupStep::kMainFrame);
  RegisterToolCursors();
  SetMainFrame(std::make_unique<CMainFrame>());
  CMainFrame* frame = Frame();
  if (!frame->Create(frameRect, AppName())) return false;

  // The frame takes dropped files as they come; each opens through OpenDocumentFile.
  Step(StartupStep::kAcceptDrops);

  Step(StartupStep::kShellRegistration);
  if (registerWithDesktop)
    RegisterDocumentType(desktopDataHome.empty() ? DesktopDataHome() : desktopDataHome, RunningProgramPath());

  Step(StartupStep::kParseCommandLine);
  std::optional<std::string> fileToOpen;
  for (const std::string& a : args) {
    if (a.empty() || a[0] == '-') continue;
    fileToOpen = a;
    break;
  }

  // No language file is read before the settings name one: the first build is English.
  Step(StartupStep::kFirstMenuBuild);
  {
    const std::string chosen = g_settings.LanguageStrings;
    g_settings.LanguageStrings.clear();
    BuildMenus();
    g_settings.LanguageStrings = chosen;
  }

  Step(StartupStep::kShellCommand);
  if (fileToOpen) {
    if (OpenDocumentFile(*fileToOpen) == nullptr) return false;
  } else {
    OnFileNew();
    if (ReusableDocument() == nullptr) return false;
  }

  Step(StartupStep::kLoadSettings);
  LoadSettings();

  Step(StartupStep::kSecondMenuBuild);
  BuildMenus();

  Step(StartupStep::kHotkeys);
  LoadAndShowHotkeys();

  // The template has no menu of its own, so activating a document window never swaps the menu bar.
  Step(StartupStep::kClearSharedMenu);

  Step(StartupStep::kShowMaximized);
  frame->Show(true);
  GetBackend().OnShowMaximized(*frame);
  MaximizeActiveChild();
  frame->OnUpdateFrameTitle();
  frame->Update();

  Step(StartupStep::kSplash);
  ShowSplash(frame, kSplashStartTimeout);

  Step(StartupStep::kDone);
  return true;
}

void COrvaApp::LoadSettings() {
  ReadConfigFile(GetProgramDirectory() + kConfigFileName, g_configOptions);
  SetRegistryKey(kMakerName);
  LoadRecentFiles();
  Profile& profile = GetProfile();
  g_settings.ColorBack = static_cast<uint32_t>(profile.GetInt(kConfigSection, "ColorBack", static_cast<int>(g_defaultColors.back)));
  g_settings.ColorAxis = static_cast<uint32_t>(profile.GetInt(kConfigSection, "ColorAxis", static_cast<int>(g_defaultColors.axis)));
  g_settings.ColorGrid = static_cast<uint32_t>(profile.GetInt(kConfigSection, "ColorGrid", static_cast<int>(g_defaultColors.grid)));
  g_settings.ColorPick = static_cast<uint32_t>(profile.GetInt(kConfigSection, "ColorPick", static_cast<int>(g_defaultColors.pick)));
  g_settings.LanguageStrings = profile.GetString(kConfigSection, "LanguageStrings", g_settings.LanguageStrings);
  g_settings.DirDataBase = profile.GetString(kConfigSection, "DirDataBase", g_settings.DirDataBase);
  g_settings.DirMaterial = profile.GetString(kConfigSection, "DirMaterial", g_settings.DirMaterial);
  g_settings.ZoomFactor = ZoomFactorFromBits(profile.GetInt(kViewSection, "ZoomFactor", ZoomFactorBits(g_settings.ZoomFactor)));
  LoadLayerSettings(profile);
  for (int i = 0; i < 16; ++i)
    g_settings.CustomColors[i] = static_cast<uint32_t>(
        profile.GetInt(kConfigSection, CustomColorValueName(i), static_cast<int>(g_settings.CustomColors[i])));
  if (MainFrame* frame = GetMainFrame()) frame->LoadBarState(AppName());
}

int COrvaApp::ExitInstance() {
  Profile& profile = GetProfile();
  profile.WriteInt(kConfigSection, "ColorBack", static_cast<int>(g_settings.ColorBack));
  profile.WriteInt(kConfigSection, "ColorAxis", static_cast<int>(g_settings.ColorAxis));
  profile.WriteInt(kConfigSection, "ColorGrid", static_cast<int>(g_settings.ColorGrid));
  profile.WriteInt(kConfigSection, "ColorPick", static_cast<int>(g_settings.ColorPick));
  profile.WriteString(kConfigSection, "LanguageStrings", g_settings.LanguageStrings);
  profile.WriteString(kConfigSection, "DirDataBase", g_settings.DirDataBase);
  profile.WriteString(kConfigSection, "DirMaterial", g_settings.DirMaterial);
  profile.WriteInt(kViewSection, "ZoomFactor", ZoomFactorBits(g_settings.ZoomFactor));
  SaveLayerSettings(profile);
  for (int i = 0; i < 16; ++i)
    profile.WriteInt(kConfigSection, CustomColorValueName(i), static_cast<int>(g_settings.CustomColors[i]));
  SaveRecentFiles();
  // The settings dialogs change these values in memory only; this is where they are written, and
  // where a store that cannot be written is told, once.
  if (!profile.Flush()) ShowWriteFailure();
  return ExitCode();
}

void COrvaApp::BuildMenus() {
  CMainFrame* frame = Frame();
  if (frame == nullptr) return;
  ProfileOutsideProgramPresence presence(GetProfile());
  MenuBuildInput input;
  input.languageFile = g_settings.LanguageStrings;
  input.words = &g_configOptions;
  input.presence = &presence;
  input.setToolBarTitles = [frame] { frame->SetToolBarTitles(); };
  BuildFrameMenus(*frame, input);
}

Document* COrvaApp::ReusableDocument() const {
  MainFrame* frame = GetMainFrame();
  if (frame == nullptr) return nullptr;
  ChildFrame* child = frame->MDIGetActive();
  if (child == nullptr || child->GetActiveView() == nullptr) return nullptr;
  return child->GetActiveView()->GetDocument();
}

void COrvaApp::MaximizeActiveChild() {
  if (MainFrame* frame = GetMainFrame())
    if (ChildFrame* child = frame->MDIGetActive()) frame->MDIMaximize(child);
}

Document* COrvaApp::OpenDocumentFile(const std::string& path) {
  // A path the document could never take is refused before anything changes.
  if (!Document::CheckPathName(path)) return nullptr;
  Document* doc = ReusableDocument();
  bool newWindow = false;
  if (doc != nullptr) {
    if (!doc->SaveModified()) return nullptr;
  } else {
    // No window to reuse: a new one with an empty design, which then opens the file as a reused one.
    DocTemplate* t = FirstTemplate();
    if (t == nullptr || t->OpenDocumentFile(std::nullopt) == nullptr) return nullptr;
    doc = ReusableDocument();
    if (doc == nullptr) return nullptr;
    MaximizeActiveChild();
    newWindow = true;
  }
  doc->OnOpenDocument(path);
  OpenOutcome outcome = OpenOutcome::kRead;
  if (auto* orva = dynamic_cast<COrvaDoc*>(doc)) outcome = orva->LastOpenOutcome();
  if (outcome == OpenOutcome::kRead || outcome == OpenOutcome::kNoFile) {
    doc->UpdateAllViews(nullptr);
    doc->SetModifiedFlag(false);
    doc->SetPathName(path, true);
  } else if (newWindow) {
    // A file that exists but was not read must not sit under its own name: two saves would move it
    // to the backup and then delete it. The new window's empty design is a new, untitled one.
    doc->SetModifiedFlag(false);
    doc->SetPathName(kUntitledName, false);
  }
  // Otherwise the file was not read and the design that was open stays as it was: its objects, its
  // undo ring, its name and its modified flag.
  if (MainFrame* frame = GetMainFrame()) frame->OnUpdateFrameTitle();
  return doc;
}

Document* COrvaApp::OpenChosenFile(const std::string& path) {
  // A name the user typed or kept in the list that names no file (any more) opens nothing: the
  // design that is open stays. Only a name given at start opens as a new design under that name.
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    ShowMessage(GetUIString(10018));
    return nullptr;
  }
  return OpenDocumentFile(path);
}

void COrvaApp::OnFileNew() {
  Document* doc = ReusableDocument();
  if (doc != nullptr) {
    if (!doc->SaveModified()) return;
    doc->OnNewDocument();
    doc->UpdateAllViews(nullptr);
  } else {
    DocTemplate* t = FirstTemplate();
    if (t == nullptr) return;
    t->OpenDocumentFile(std::nullopt);
    doc = ReusableDocument();
    if (doc == nullptr) return;
    MaximizeActiveChild();
  }
  doc->SetModifiedFlag(false);
  doc->SetPathName(kUntitledName, false);
  if (MainFrame* frame = GetMainFrame()) frame->OnUpdateFrameTitle();
}

bool COrvaApp::PreTranslateMessage(Message& msg) {
  if (SplashWindow::PreTranslateAppMessage(msg)) return true;
  return FrameworkPreTranslate(msg);
}

void COrvaApp::OnAppAbout() { ShowSplash(GetMainFrame(), -1); }

void COrvaApp::OnHomePage() { ShellOpen(GetProfile().GetString(kConfigSection, kHomePageValue, kDefaultHomePage)); }
