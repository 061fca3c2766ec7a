// The application as the program runs it, on the headless backend: start-up in its order, settings
// written at exit and read at the next start, New and Open in the active window, the main frame's
// toolbars, the View toolbar's repetition, the splash, the progress holder and the shell's pictures.
#include "app/orva_app.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/button_pictures.h"
#include "app/desktop_registration.h"
#include "app/main_frame.h"
#include "app/orva_doc.h"
#include "app/progress.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/splash.h"
#include "app/ui_strings.h"
#include "app/version.h"
#include "language_test_files.h"
#include "model/document_file.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/scene_model.h"
#include "model/type_registry.h"
#include "model/scene_object.h"
#include "platform/image24.h"
#include "platform/process.h"
#include "support/headless_app.h"
#include "support/test_paths.h"
#include "support/write_failure.h"
#include "view/bmp_file.h"

namespace {

std::string SampleRing() { return testing_support::TestSourceDirectory() + "/../data/samples/ring.ozd"; }

int CountObjects() {
  int n = 0;
  for (CSceneObject* o = g_objectListHead; o; o = o->next) ++n;
  return n;
}

void SetUIString(int id, const std::string& text) {
  for (int i = 0; i < g_uiStrings.count; ++i)
    if (g_uiStrings.ids[static_cast<size_t>(i)] == id) {
      g_uiStrings.texts[static_cast<size_t>(i)] = text;
      return;
    }
  AppendUIString(id, text);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program on the headless backend, started as it starts itself (without the desktop registration).
class OrvaAppTest : public ::testing::Test {
 protected:
  std::unique_ptr<HeadlessApp> h;
  COrvaApp* app = nullptr;

  void Make(MemoryProfile* profile = nullptr) {
    h = std::make_unique<HeadlessApp>([](HeadlessBackend& b) { return std::make_unique<COrvaApp>(b); });
    app = static_cast<COrvaApp*>(h->app.get());
    app->registerWithDesktop = false;
    app->frameRect = Rect{0, 0, 800, 600};
    if (profile) h->backend.profile = *profile;
    RegisterObjectFactories();
  }
  bool Start(const std::vector<std::string>& args = {}, MemoryProfile* profile = nullptr) {
    Make(profile);
    bool started = app->InitInstance(args);
    h->RunUntilIdle();
    return started;
  }
  void TearDown() override {
    if (h) h->app->DestroyMainFrame();
    h.reset();
  }
  CMainFrame* Frame() const { return app->Frame(); }
  Document* ActiveDocument() const { return Frame()->GetActiveDocument(); }
  // Ends the run as the program does: the frame goes, then the settings are written.
  MemoryProfile Exit() {
    h->app->DestroyMainFrame();
    h->backend.profile.writes.clear();
    app->ExitInstance();
    return h->backend.profile;
  }
};

TEST_F(OrvaAppTest, StartUpRunsItsStepsInOrderAndShowsTheProgram) {
  // The settings name a language file: the first build is English all the same, the second uses it.
  langtest::WriteBytes(GetProgramDirectory() + "upper.str", langtest::MakeTranslatedFile("Upper", langtest::Upper));
  MemoryProfile profile;
  profile.WriteString("Config", "LanguageStrings", "upper.str");
  Make(&profile);
  std::vector<StartupStep> steps;
  bool englishAtFirstBuild = false;
  app->onStartupStep = [&](StartupStep s) {
    steps.push_back(s);
    if (s == StartupStep::kShellCommand) englishAtFirstBuild = GetUIString(10016) == "Invalid file format!";
  };
  ASSERT_TRUE(app->InitInstance({}));
  ASSERT_EQ(steps.size(), 15u);
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(static_cast<int>(steps[i]), static_cast<int>(i) + 1);
  EXPECT_TRUE(englishAtFirstBuild);
  EXPECT_EQ(GetUIString(10016), "INVALID FILE FORMAT!");
  std::filesystem::remove(GetProgramDirectory() + "upper.str");

  CMainFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->ToolBars().size(), 9u);
  ASSERT_NE(frame->GetMenuBar(), nullptr);
  EXPECT_GT(frame->GetMenuBar()->Count(), 5);
  EXPECT_EQ(h->backend.maximizedShows, 1);
  bool maximized = false;
  ASSERT_NE(frame->MDIGetActive(&maximized), nullptr);
  EXPECT_TRUE(maximized);
  EXPECT_EQ(frame->Caption(), std::string(kApplicationName) + " - Untitled");
  EXPECT_EQ(h->app->RegistryKey(), "Tamsford");
  EXPECT_NE(g_splashWindow, nullptr);
  h->AdvanceTime(1001);
  EXPECT_EQ(g_splashWindow, nullptr);
}

TEST_F(OrvaAppTest, StartUpOpensTheNamedFileAndEndsWhenTheShellCommandFails) {
  ASSERT_TRUE(Start({SampleRing()}));
  EXPECT_EQ(Frame()->Caption(), std::string(kApplicationName) + " - ring.ozd");
  EXPECT_GT(CountObjects(), 0);
  TearDown();
  // A path the document cannot take fails the shell command, and that ends the start-up.
  Make();
  h->backend.messageBoxAnswers.push_back(kIdOk);
  EXPECT_FALSE(app->InitInstance({"/tmp/" + std::string(300, 'x') + ".ozd"}));
  EXPECT_EQ(h->backend.messageBoxTexts.size(), 1u);
}

TEST_F(OrvaAppTest, ExitWritesEverySettingInOrderAndTheNextStartReadsThemBack) {
  ASSERT_TRUE(Start());
  g_settings.ColorBack = 0x102030;
  g_settings.ColorAxis = 0x405060;
  g_settings.ColorGrid = 0x708090;
  g_settings.ColorPick = 0xA0B0C0;
  g_settings.LanguageStrings = "";
  g_settings.DirDataBase = "models";
  g_settings.DirMaterial = "/opt/materials";
  g_settings.ZoomFactor = 0.35f;
  for (int i = 0; i < 16; ++i) g_settings.CustomColors[i] = 0x010101u * static_cast<uint32_t>(i);
  MemoryProfile profile = Exit();

  std::vector<std::string> expected = {"Config/ColorBack",       "Config/ColorAxis",   "Config/ColorGrid",
                                       "Config/ColorPick",       "Config/LanguageStrings", "Config/DirDataBase",
                                       "Config/DirMaterial",     "View/ZoomFactor"};
  std::vector<std::string> written = profile.writes;
  ASSERT_GE(written.size(), expected.size() + 40 + 16);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(written[i], expected[i]);
  // Then the layer names and colours, then the sixteen custom colours, then the recent files.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(written[expected.size() + 40 + static_cast<size_t>(i)], "Config/" + CustomColorValueName(i));
  int bits = 0;
  float zoom = 0.35f;
  std::memcpy(&bits, &zoom, sizeof bits);
  EXPECT_EQ(profile.GetInt("View", "ZoomFactor", 0), bits);

  TearDown();
  ResetSettings();
  ASSERT_TRUE(Start({}, &profile));
  EXPECT_EQ(g_settings.ColorBack, 0x102030u);
  EXPECT_EQ(g_settings.ColorPick, 0xA0B0C0u);
  EXPECT_EQ(g_settings.DirDataBase, "models");
  EXPECT_EQ(g_settings.DirMaterial, "/opt/materials");
  EXPECT_EQ(std::memcmp(&g_settings.ZoomFactor, &zoom, sizeof zoom), 0);
  EXPECT_EQ(g_settings.CustomColors[15], 0x0F0F0Fu);
}

// The Colours, Directories and Layers dialogs change their settings in memory; they reach the
// profile at the end of the run. A profile that cannot be written then says so, once, with its
// file and the reason.
TEST_F(OrvaAppTest, SettingsThatCannotBeWrittenAreToldOnceAtTheEnd) {
  ASSERT_TRUE(Start());
  g_settings.ColorBack = 0x123456;  // as the Colours dialog's OK leaves it
  g_settings.DirMaterial = "my materials";
  h->backend.profile.flushError = EACCES;
  h->backend.profile.storeName = "/home/u/.config/Tamsford/Orvanite.ini";
  h->backend.messageBoxTexts.clear();
  h->backend.messageBoxAnswers.push_back(kIdOk);
  MemoryProfile written = Exit();
  EXPECT_EQ(written.GetString("Config", "DirMaterial", ""), "my materials");
  EXPECT_EQ(h->backend.messageBoxTexts,
            std::vector<std::string>{testing_support::CannotWriteTo("/home/u/.config/Tamsford/Orvanite.ini", EACCES)});
}

TEST_F(OrvaAppTest, AFirstRunWritesTheDefaults) {
  ASSERT_TRUE(Start());
  MemoryProfile profile = Exit();
  EXPECT_EQ(profile.GetInt("Config", "ColorBack", 0), 0xC8C8C8);
  EXPECT_EQ(profile.GetString("Config", "DirDataBase", ""), "database");
  EXPECT_EQ(profile.GetString("Config", "DirMaterial", ""), "material");
  EXPECT_EQ(profile.GetInt("View", "ZoomFactor", 0), 1045220557);
  EXPECT_EQ(profile.GetInt("Config", "CustomColor07", 0), 0xFFFFFF);
}

TEST(Settings, ZoomFactorOutsideTheCalibrationRangeIsTheDefault) {
  auto bits = [](float f) {
    int32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
  };
  EXPECT_EQ(ZoomFactorFromBits(bits(0.35f)), 0.35f);
  EXPECT_EQ(ZoomFactorFromBits(bits(0.001f)), 0.001f);
  EXPECT_EQ(ZoomFactorFromBits(bits(100.0f)), 100.0f);
  for (float bad : {0.0f, -1.0f, 1000.0f, 0.0001f}) EXPECT_EQ(ZoomFactorFromBits(bits(bad)), 0.2f) << bad;
  EXPECT_EQ(ZoomFactorFromBits(0x7FC00000), 0.2f);  // not a number
}

TEST(Settings, ConfigurationWordsSwitchTheirFlagsIgnoringCase) {
  struct Case {
    const char* text;
    bool meiko, objet, cimagraphi, deskProto, perfactory;
  };
  const Case cases[] = {
      {"MEIKO Objet", true, true, false, false, false},
      {"meikos", false, false, false, false, false},
      {"  CimaGraphi\n\tdeskproto\r\nPERFACTORY ", false, false, true, true, true},
      {"", false, false, false, false, false},
  };
  std::string path = testing_support::ScratchDirectory() + "/Orvanite.cfg";
  for (const Case& c : cases) {
    std::ofstream(path) << c.text;
    ConfigFileOptions o;
    ReadConfigFile(path, o);
    EXPECT_EQ(o.meiko, c.meiko) << c.text;
    EXPECT_EQ(o.objet, c.objet) << c.text;
    EXPECT_EQ(o.cimagraphi, c.cimagraphi) << c.text;
    EXPECT_EQ(o.deskProto, c.deskProto) << c.text;
    EXPECT_EQ(o.perfactory, c.perfactory) << c.text;
  }
  // A word longer than any buffer matches nothing and stops nothing after it.
  std::ofstream(path) << std::string(300, 'm') + "meiko objet";
  ConfigFileOptions o;
  ReadConfigFile(path, o);
  EXPECT_FALSE(o.meiko);
  EXPECT_TRUE(o.objet);
  ConfigFileOptions none;
  ReadConfigFile(path + ".missing", none);
  EXPECT_FALSE(none.objet);
}

TEST_F(OrvaAppTest, StartUpReadsTheConfigurationFile) {
  std::ofstream(GetProgramDirectory() + "Orvanite.cfg") << "MEIKO Objet meikos";
  ASSERT_TRUE(Start());
  std::filesystem::remove(GetProgramDirectory() + "Orvanite.cfg");
  EXPECT_TRUE(g_configOptions.meiko);
  EXPECT_TRUE(g_configOptions.objet);
  EXPECT_FALSE(g_configOptions.perfactory);
}

TEST_F(OrvaAppTest, OpenAsksAboutAModifiedDesignAndReplacesItInTheSameWindow) {
  ASSERT_TRUE(Start());
  Document* doc = ActiveDocument();
  ChildFrame* window = Frame()->MDIGetActive();
  ASSERT_TRUE(app->OpenDocumentFile(SampleRing()));
  const int ringObjects = CountObjects();
  ASSERT_GT(ringObjects, 0);
  doc->SetModifiedFlag(true);
  const std::string path = doc->GetPathName();

  // Cancel keeps everything.
  h->backend.messageBoxAnswers.push_back(kIdCancel);
  EXPECT_EQ(app->OpenDocumentFile(SampleRing()), nullptr);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetPathName(), path);
  EXPECT_EQ(CountObjects(), ringObjects);

  // No replaces it, in the same window; the file heads the recent list.
  std::string copy = testing_support::ScratchDirectory() + "/x.ozd";
  std::filesystem::copy_file(SampleRing(), copy);
  h->backend.messageBoxAnswers.push_back(kIdNo);
  EXPECT_EQ(app->OpenDocumentFile(copy), doc);
  EXPECT_EQ(Frame()->MDIGetActive(), window);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetTitle(), "x.ozd");
  ASSERT_GE(h->app->RecentFiles().Count(), 2);
  EXPECT_EQ(h->app->RecentFiles().Files()[0], std::filesystem::absolute(copy).lexically_normal().string());
  EXPECT_EQ(h->backend.messageBoxTexts.size(), 2u);

  // New keeps the window and names it Untitled; no recent-file entry.
  app->OnFileNew();
  EXPECT_EQ(Frame()->MDIGetActive(), window);
  EXPECT_EQ(doc->GetTitle(), "Untitled");
  EXPECT_EQ(CountObjects(), 0);
  EXPECT_EQ(h->app->RecentFiles().Files()[0], std::filesystem::absolute(copy).lexically_normal().string());
}

TEST_F(OrvaAppTest, AFileThatWasNotReadLeavesAnUntitledDesignThatSavesCannotHarm) {
  ASSERT_TRUE(Start());
  std::string dir = testing_support::ScratchDirectory();
  struct Case {
    std::string path;
    int message;
  };
  std::ofstream(dir + "/bad.ozd") << "QUILLERNSIGN0101:some bytes";
  const Case cases[] = {{dir + "/bad.ozd", 10016}, {"/proc/self/mem", 10018}};
  for (const Case& c : cases) {
    const std::string before = c.message == 10016 ? ReadAll(c.path) : std::string();
    const int recent = h->app->RecentFiles().Count();
    h->backend.messageBoxTexts.clear();
    h->backend.messageBoxAnswers.push_back(kIdOk);
    Document* doc = app->OpenDocumentFile(c.path);
    ASSERT_NE(doc, nullptr) << c.path;
    ASSERT_EQ(h->backend.messageBoxTexts.size(), 1u) << c.path;
    EXPECT_EQ(h->backend.messageBoxTexts[0], GetUIString(c.message));
    EXPECT_EQ(doc->GetTitle(), "Untitled") << c.path;
    EXPECT_NE(doc->GetPathName(), std::filesystem::absolute(c.path).string());
    EXPECT_EQ(CountObjects(), 0);
    EXPECT_EQ(h->app->RecentFiles().Count(), recent);
    // Two saves ask for a name (the untitled path names no file); cancelled, the file stays.
    h->backend.fileDialogAnswers.push_back(std::nullopt);
    h->backend.fileDialogAnswers.push_back(std::nullopt);
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_FALSE(doc->DoFileSave());
    if (c.message == 10016) {
      EXPECT_EQ(ReadAll(c.path), before);
      EXPECT_FALSE(std::filesystem::exists(dir + "/bad.bak"));
    }
  }
}

// Files Open cannot take, each given to a design that was open and changed: through File > Open and
// through a later start's hand-over, the design stays with its objects (byte for byte when saved
// again), its name, its modified flag and its undo ring; the file's message is the one box shown
// after the save-changes question.
TEST_F(OrvaAppTest, AFailedOpenKeepsTheDesignThatWasOpen) {
  ASSERT_TRUE(Start());
  h->AdvanceTime(1001);  // the splash is gone
  const std::string dir = testing_support::ScratchDirectory();
  const std::string ring = dir + "/ring.ozd";
  std::filesystem::copy_file(SampleRing(), ring);
  const std::string whole = ReadAll(ring);
  ASSERT_GT(whole.size(), 400u);

  struct Case {
    std::string name;
    int message;  // the UI string shown
  };
  std::vector<Case> cases;
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  };
  for (size_t length : {size_t{8}, size_t{17}, size_t{100}, whole.size() / 2, whole.size() - 2}) {
    const std::string name = "cut" + std::to_string(length) + ".ozd";
    write(name, whole.substr(0, length));
    cases.push_back({name, 10016});
  }
  std::string noise(3000, '\0');
  uint32_t seed = 12345;
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  write("random.ozd", noise);
  cases.push_back({"random.ozd", 10016});
  write("empty.ozd", "");
  cases.push_back({"empty.ozd", 10016});
  std::filesystem::create_directory(dir + "/x.ozd");
  cases.push_back({"x.ozd", 10018});
  // A design the user may not read. Root reads it all the same, so the row then has nothing to show.
  write("locked.ozd", whole);
  ASSERT_EQ(chmod((dir + "/locked.ozd").c_str(), 0), 0);
  if (access((dir + "/locked.ozd").c_str(), R_OK) != 0) cases.push_back({"locked.ozd", 10018});
  // A path that is there but that no one can open for reading: a local socket.
  // Bound by its name from within the directory: the whole path, which depends on where the tree
  // was cloned, may be longer than a socket's address holds.
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "socket.ozd");
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const int bound = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  std::filesystem::current_path(here);
  ASSERT_EQ(bound, 0);
  cases.push_back({"socket.ozd", 10018});

  Document* doc = ActiveDocument();
  int n = 0;
  for (const Case& c : cases) {
    for (bool handedOver : {false, true}) {
      SCOPED_TRACE(c.name + (handedOver ? " handed over" : " through File > Open"));
      // The sample ring with a copy of its first object added: modified, and one step to undo.
      h->backend.messageBoxTexts.clear();
      ASSERT_EQ(app->OpenDocumentFile(ring), doc);
      ASSERT_FALSE(doc->IsModified());
      BeginUndoStep();
      CSceneObject* copy = AddObjectCopy(g_objectListHead);
      ASSERT_TRUE(doc->IsModified());
      MemoryRecordStream before;
      {
        CurrentStreamGuard guard(&before);
        WriteObjectList(g_objectListHead);
      }

      h->backend.messageBoxAnswers = {kIdNo, kIdOk};  // do not save the changes; OK to the message
      const std::string path = dir + "/" + c.name;
      if (handedOver) {
        Frame()->QueueShellOpenRequest(path);
        h->RunUntilIdle();
      } else {
        h->backend.fileDialogAnswers.push_back({path, 1});
        Frame()->RouteCommand(kCmdFileOpen);
        h->RunUntilIdle();
      }
      ASSERT_EQ(h->backend.messageBoxTexts.size(), 2u);
      EXPECT_NE(h->backend.messageBoxTexts[0].find("Save changes"), std::string::npos);
      EXPECT_EQ(h->backend.messageBoxTexts[1], GetUIString(c.message));
      EXPECT_EQ(ActiveDocument(), doc);
      EXPECT_EQ(doc->GetTitle(), "ring.ozd");
      EXPECT_EQ(doc->GetPathName(), std::filesystem::absolute(ring).lexically_normal().string());
      EXPECT_EQ(Frame()->Caption(), std::string(kApplicationName) + " - ring.ozd");
      EXPECT_TRUE(doc->IsModified());
      EXPECT_EQ(h->app->RecentFiles().Files()[0], std::filesystem::absolute(ring).lexically_normal().string());

      // Saved again, the design writes the same bytes as before the open.
      const std::string again = dir + "/again" + std::to_string(n++) + ".ozd";
      ASSERT_TRUE(doc->OnSaveDocument(again));
      EXPECT_TRUE(ReadAll(again) == std::string(before.Bytes().begin(), before.Bytes().end()));
      // Its undo ring is there: Undo takes the copy back.
      ASSERT_GE(copy->state, 0);
      Frame()->RouteCommand(57643);
      EXPECT_LT(copy->state, 0);
    }
  }
  close(listener);
  EXPECT_EQ(ReadAll(ring), whole);  // the design's own file was never touched
}

// File > Open and the recent-file list open only a file that is there: a name that names nothing (a
// name typed in the dialog, a folder's name typed twice, a listed file removed since) shows "Cannot
// open file!" before anything is asked, and the design that was open stays with its objects, name,
// modified flag and place in the list; a listed name that is gone leaves the list.
TEST_F(OrvaAppTest, OpenAndTheRecentListOpenOnlyAFileThatIsThere) {
  ASSERT_TRUE(Start());
  h->AdvanceTime(1001);  // the splash is gone
  const std::string dir = testing_support::ScratchDirectory();
  const std::string ring = dir + "/ring.ozd";
  std::filesystem::copy_file(SampleRing(), ring);
  std::filesystem::create_directory(dir + "/folder");
  const std::string gone = dir + "/gone.ozd";
  std::filesystem::copy_file(SampleRing(), gone);
  Document* doc = ActiveDocument();
  ASSERT_EQ(app->OpenDocumentFile(gone), doc);  // in the list from now on
  std::filesystem::remove(gone);

  struct Case {
    const char* what;
    std::string path;
    bool fromList;
  };
  const Case cases[] = {
      {"a name typed in the Open dialog", dir + "/nosuch.ozd", false},
      {"a folder's name typed twice", dir + "/folder/folder", false},
      {"a listed file removed since", gone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc->SetModifiedFlag(false);  // the last case's changes go unasked
    ASSERT_EQ(app->OpenDocumentFile(ring), doc);
    BeginUndoStep();
    AddObjectCopy(g_objectListHead);
    ASSERT_TRUE(doc->IsModified());
    const int objects = CountObjects();
    const std::string ringPath = std::filesystem::absolute(ring).lexically_normal().string();
    const std::string listed = std::filesystem::absolute(c.path).lexically_normal().string();
    std::vector<std::string> recentBefore = h->app->RecentFiles().Files();
    h->backend.messageBoxTexts.clear();
    h->backend.messageBoxAnswers = {kIdOk};
    if (c.fromList) {
      auto at = std::find(recentBefore.begin(), recentBefore.end(), listed);
      ASSERT_NE(at, recentBefore.end());
      Frame()->RouteCommand(kCmdFileMruFirst + static_cast<int>(at - recentBefore.begin()));
      recentBefore.erase(at);
    } else {
      h->backend.fileDialogAnswers.push_back({c.path, 1});
      Frame()->RouteCommand(kCmdFileOpen);
    }
    h->RunUntilIdle();
    ASSERT_EQ(h->backend.messageBoxTexts.size(), 1u);
    EXPECT_EQ(h->backend.messageBoxTexts[0], GetUIString(10018));
    EXPECT_EQ(ActiveDocument(), doc);
    EXPECT_EQ(doc->GetPathName(), ringPath);
    EXPECT_EQ(Frame()->Caption(), std::string(kApplicationName) + " - ring.ozd");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(CountObjects(), objects);
    EXPECT_EQ(h->app->RecentFiles().Files(), recentBefore);
    EXPECT_FALSE(std::filesystem::exists(c.path));
  }
}

TEST_F(OrvaAppTest, APathTooLongChangesNothing) {
  ASSERT_TRUE(Start({SampleRing()}));
  Document* doc = ActiveDocument();
  doc->SetModifiedFlag(true);
  const int objects = CountObjects();
  const std::string path = doc->GetPathName();
  // Refused before the save-changes question: nothing is asked but the refusal.
  h->backend.messageBoxAnswers.push_back(kIdOk);
  EXPECT_EQ(app->OpenDocumentFile("/tmp/" + std::string(300, 'y') + ".ozd"), nullptr);
  ASSERT_EQ(h->backend.messageBoxTexts.size(), 1u);
  EXPECT_NE(h->backend.messageBoxTexts[0].find("invalid path"), std::string::npos);
  EXPECT_EQ(CountObjects(), objects);
  EXPECT_EQ(doc->GetPathName(), path);
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(OrvaAppTest, OpenWithoutADocumentWindowMakesOneMaximised) {
  ASSERT_TRUE(Start());
  Frame()->DestroyChildFrame(Frame()->MDIGetActive());
  h->RunUntilIdle();
  ASSERT_EQ(Frame()->MDIGetActive(), nullptr);
  ASSERT_NE(app->OpenDocumentFile(SampleRing()), nullptr);
  bool maximized = false;
  ASSERT_NE(Frame()->MDIGetActive(&maximized), nullptr);
  EXPECT_TRUE(maximized);
  EXPECT_EQ(ActiveDocument()->GetTitle(), "ring.ozd");

  // The same road with a file of the wrong format: its message, and an untitled window.
  Frame()->DestroyChildFrame(Frame()->MDIGetActive());
  h->RunUntilIdle();
  const std::string bad = testing_support::ScratchDirectory() + "/bad.ozd";
  std::ofstream(bad) << "not a design";
  h->backend.messageBoxAnswers.push_back(kIdOk);
  ASSERT_NE(app->OpenDocumentFile(bad), nullptr);
  EXPECT_EQ(ActiveDocument()->GetTitle(), "Untitled");
  EXPECT_EQ(h->app->RecentFiles().Files()[0], std::filesystem::absolute(SampleRing()).lexically_normal().string());

  // Several files dropped at once: each opens in turn, and the last one stays.
  const std::string copy = testing_support::ScratchDirectory() + "/x.ozd";
  std::filesystem::copy_file(SampleRing(), copy);
  ChildFrame* window = Frame()->MDIGetActive();
  Frame()->QueueDroppedFiles({SampleRing(), copy});
  h->RunUntilIdle();
  EXPECT_EQ(Frame()->MDIGetActive(), window);
  EXPECT_EQ(ActiveDocument()->GetTitle(), "x.ozd");
}

TEST_F(OrvaAppTest, NineToolbarsWithTheTablesButtonsTitlesAndPictures) {
  ASSERT_TRUE(Start());
  CMainFrame* frame = Frame();
  // The pictures as strings: g++ 12 at -O3 warns falsely (stringop-overread) inside the comparison of
  // a set of byte vectors.
  std::set<std::string> pictures;
  int pictureCount = 0;
  for (const ToolBarRow& row : ToolBarTable()) {
    ToolBar* bar = frame->FindToolBar(row.resourceId);
    ASSERT_NE(bar, nullptr) << row.resourceId;
    EXPECT_EQ(bar->Caption(), GetUIString(row.titleId));
    ASSERT_EQ(bar->ButtonCount(), static_cast<int>(row.buttons.size()));
    for (size_t i = 0; i < row.buttons.size(); ++i) {
      const ToolButton& b = bar->Buttons()[i];
      EXPECT_EQ(b.command, row.buttons[i]);
      if (b.command == 0) continue;
      std::vector<uint8_t> table = ButtonPictureTable(b.command);
      ASSERT_EQ(table.size(), 17u * 17u) << b.command;
      int drawn = 0;
      for (uint8_t c : table) drawn += c != kPictureBackground;
      EXPECT_GE(drawn, 10) << b.command;
      EXPECT_EQ(b.image.Width(), 17);
      pictures.insert(std::string(table.begin(), table.end()));
      ++pictureCount;
    }
  }
  EXPECT_EQ(static_cast<int>(pictures.size()), pictureCount);  // every picture unlike the others
  // The tool cursors have pictures too, registered at start-up.
  for (int id : ToolCursorIds()) {
    EXPECT_FALSE(ButtonPictureTable(id).empty()) << id;
    EXPECT_NE(FindCursorImage(id), nullptr) << id;
  }

  // Showing and hiding with their check marks; Reset docks all nine at their sides again.
  EXPECT_TRUE(frame->UpdateCommand(3507).Checked());
  frame->RouteCommand(3507);
  EXPECT_FALSE(frame->FindToolBar(136)->IsVisible());
  EXPECT_FALSE(frame->UpdateCommand(3507).Checked());
  frame->RouteCommand(3507);
  EXPECT_TRUE(frame->UpdateCommand(3507).Checked());
  for (int id = 3501; id <= 3509; ++id) EXPECT_TRUE(frame->UpdateCommand(id).Checked()) << id;
  frame->DockToolBar(frame->FindToolBar(138), DockSide::kBottom);
  frame->DockToolBar(frame->FindToolBar(131), DockSide::kLeft);
  frame->RouteCommand(3500);
  for (const ToolBarRow& row : ToolBarTable())
    EXPECT_EQ(frame->FindToolBar(row.resourceId)->Side(), row.side) << row.resourceId;
  // The top row in Reset's order: General, View, File.
  EXPECT_LT(frame->FindToolBar(132)->DockOrder(), frame->FindToolBar(131)->DockOrder());
  EXPECT_LT(frame->FindToolBar(131)->DockOrder(), frame->FindToolBar(130)->DockOrder());
}

TEST_F(OrvaAppTest, StatusTextsAndToolTipsComeFromTheUITexts) {
  ASSERT_TRUE(Start());
  CMainFrame* frame = Frame();
  ShowStatusText("Picking...");
  EXPECT_EQ(frame->GetMessageString(kIdleMessageId), "Picking...");
  EXPECT_EQ(frame->GetMessageString(3410), GetUIString(3410));
  EXPECT_EQ(frame->GetToolTipText(57600), GetUIString(57600));
  EXPECT_EQ(frame->GetToolTipText(12345), "");
  SetUIString(3410, "Zoom in\nsecond line");
  EXPECT_EQ(frame->GetMessageString(3410), "Zoom in");
  SetUIString(3410, std::string(400, 'z'));
  EXPECT_EQ(frame->GetMessageString(3410).size(), 255u);
  EXPECT_EQ(frame->GetToolTipText(3410).size(), 79u);
}

// Records the navigation step each command of the View toolbar ran with.
struct StepRecorder {
  std::vector<std::pair<uint32_t, float>> zoomIns;  // (time, step)
  std::vector<float> others;
};

TEST_F(OrvaAppTest, AHeldZoomInRepeatsWithAGrowingStepAndTheNextMenuZoomUsesOne) {
  ASSERT_TRUE(Start());
  h->AdvanceTime(1001);  // the splash is gone
  StepRecorder rec;
  // The active view takes the commands first: its own handlers make way for the recorder's.
  View* view = Frame()->GetActiveView();
  ASSERT_NE(view, nullptr);
  view->MapCommand(3410, [&] { rec.zoomIns.push_back({h->backend.now, g_navigationStep}); });
  view->MapCommand(3400, [&] { rec.others.push_back(g_navigationStep); });
  view->MapCommand(3100, [&] { rec.others.push_back(-1); });
  CRepeatToolBar* bar = Frame()->ViewToolBar();
  auto rectOf = [&](int command) {
    for (int i = 0; i < bar->ButtonCount(); ++i)
      if (bar->Buttons()[static_cast<size_t>(i)].command == command) return bar->ButtonRect(i);
    return Rect{};
  };
  Rect r = rectOf(3410);
  const uint32_t pressed = h->backend.now;
  h->PostMouse(bar, kMsgLButtonDown, r.left + 3, r.top + 3, kMkLButton);
  for (int i = 0; i < 100; ++i) {  // one second on the manual clock
    Message m;
    ASSERT_TRUE(h->app->NextMessage(m));
    h->app->DispatchMessage(m);
    h->backend.now += 10;
  }
  h->PostMouse(bar, kMsgLButtonUp, r.left + 3, r.top + 3);
  h->RunUntilIdle();
  ASSERT_GE(rec.zoomIns.size(), 4u);
  EXPECT_GT(rec.zoomIns[0].first - pressed, 500u);
  const size_t repeated = rec.zoomIns.size() - 1;  // the last one is the release's
  for (size_t i = 0; i < repeated; ++i) {
    EXPECT_EQ(rec.zoomIns[i].second, 5.0f * static_cast<float>(i) + 1.0f) << i;
    if (i > 0) {
      EXPECT_GT(rec.zoomIns[i].first - rec.zoomIns[i - 1].first, 50u);
    }
  }
  // The release's command keeps the step of the last repetition; the next menu zoom takes 1.
  // (The toolbar works the next step out on every turn of the held button, also on the turns that
  // post nothing: which of the two the release carries depends on where in the cycle it comes.)
  const float last = rec.zoomIns[repeated - 1].second;
  EXPECT_TRUE(rec.zoomIns.back().second == last || rec.zoomIns.back().second == last + 5.0f)
      << rec.zoomIns.back().second;
  Frame()->RouteCommand(3410);
  EXPECT_EQ(rec.zoomIns.back().second, 1.0f);

  // A short click pans once with the step 1; a button that does not repeat repeats nothing.
  for (int command : {3400, 3100}) {
    Rect b = rectOf(command);
    h->PostMouse(bar, kMsgLButtonDown, b.left + 3, b.top + 3, kMkLButton);
    h->backend.now += 100;
    h->PostMouse(bar, kMsgLButtonUp, b.left + 3, b.top + 3);
    h->RunUntilIdle();
  }
  EXPECT_EQ(rec.others, (std::vector<float>{1.0f, -1.0f}));
}

std::string WriteBmp(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  Canvas c(width, height, MakeColour(r, g, b));
  Image24 image;
  EXPECT_TRUE(CanvasToImage24(c, image));
  EXPECT_TRUE(WriteBmpFile(path, image));
  FreeImage24(image);
  return path;
}

TEST(Splash, ThePictureSitsBottomLeftAndALargeOneIsCut) {
  const std::string dir = testing_support::ScratchDirectory();
  const uint32_t band = MakeColour(0, 0, 100), right = MakeColour(0, 100, 255);
  Canvas small = ComposeSplashPicture(WriteBmp(dir + "/small.bmp", 100, 100, 200, 10, 10));
  EXPECT_EQ(small.Pixel(0, 319), MakeColour(200, 10, 10));
  EXPECT_EQ(small.Pixel(99, 220), MakeColour(200, 10, 10));
  EXPECT_EQ(small.Pixel(100, 319), band);
  EXPECT_EQ(small.Pixel(0, 219), band);
  EXPECT_EQ(small.Pixel(230, 5), right);
  Canvas large = ComposeSplashPicture(WriteBmp(dir + "/large.bmp", 300, 400, 10, 200, 10));
  EXPECT_EQ(large.Pixel(217, 0), MakeColour(10, 200, 10));
  EXPECT_EQ(large.Pixel(218, 0), band);
  EXPECT_EQ(large.Pixel(219, 319), band);
  Canvas none = ComposeSplashPicture(dir + "/missing.bmp");
  EXPECT_EQ(none.Pixel(0, 319), band);
  // The title lettering and the text lines are drawn on the right band.
  size_t lettered = 0;
  for (int y = 64; y < 109; ++y)
    for (int x = 240; x < 485; ++x) lettered += none.Pixel(x, y) != right;
  EXPECT_GT(lettered, 1000u);
}

TEST_F(OrvaAppTest, TheFirstPressOnlyClosesTheSplashAndAboutStaysUntilThen) {
  ASSERT_TRUE(Start());
  ASSERT_NE(g_splashWindow, nullptr);
  // A second ShowSplash only stores the time-out.
  SplashWindow* shown = g_splashWindow;
  ShowSplash(Frame(), 5000);
  EXPECT_EQ(g_splashWindow, shown);
  EXPECT_EQ(g_splashTimeout, 5000);
  CRepeatToolBar* bar = Frame()->ViewToolBar();
  Rect r = bar->ButtonRect(0);
  h->PostMouse(bar, kMsgLButtonDown, r.left + 2, r.top + 2, kMkLButton);
  h->RunUntilIdle();
  EXPECT_EQ(g_splashWindow, nullptr);
  EXPECT_EQ(bar->PressedIndex(), -1);  // the press reached nothing else
  h->PostMouse(bar, kMsgLButtonUp, r.left + 2, r.top + 2);
  h->RunUntilIdle();

  app->OnAppAbout();
  ASSERT_NE(g_splashWindow, nullptr);
  h->AdvanceTime(10000);
  EXPECT_NE(g_splashWindow, nullptr);
  h->PostKeyUp(Frame(), 'A');  // releases pass on
  h->RunUntilIdle();
  EXPECT_NE(g_splashWindow, nullptr);
  h->PostKeyDown(Frame(), kVkF12, kModAlt);  // system keys close it too
  h->RunUntilIdle();
  EXPECT_EQ(g_splashWindow, nullptr);
}

TEST_F(OrvaAppTest, ProgressShowsItsPercentageAndAsksBeforeCancelling) {
  ASSERT_TRUE(Start());
  h->AdvanceTime(1001);
  {
    CProgress progress(10, 10126, 1);
    EXPECT_FALSE(Frame()->IsEnabled());
    EXPECT_EQ(progress.Dialog().GetItemText(0), GetUIString(10126));
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(progress.Step());
    EXPECT_EQ(progress.Dialog().GetItemText(0), GetUIString(10126) + " 100%");
    progress.Step();  // past the end: modulo 100
    EXPECT_EQ(progress.Dialog().GetItemText(0), GetUIString(10126) + " 10%");
    // Escape (the close box does the same) asks at the next step, once however often it was pressed:
    // No goes on, Yes cancels.
    h->PostKeyDown(&progress.Dialog(), kVkEscape);
    h->PostKeyDown(&progress.Dialog(), kVkEscape);
    h->backend.messageBoxAnswers.push_back(kIdNo);
    EXPECT_FALSE(progress.Step());
    EXPECT_FALSE(progress.Step());
    progress.Dialog().OnCancel();
    h->backend.messageBoxAnswers.push_back(kIdYes);
    EXPECT_TRUE(progress.Step());
    EXPECT_EQ(h->backend.messageBoxTexts.size(), 2u);
    EXPECT_EQ(h->backend.messageBoxTexts[0], GetUIString(10137));
  }
  EXPECT_TRUE(Frame()->IsEnabled());
  {
    CProgress empty(0, "Nothing", 1);
    empty.Step();
    EXPECT_EQ(empty.Dialog().GetItemText(0), "Nothing 100%");
  }
}

TEST_F(OrvaAppTest, WithoutItsWindowTheProgressStillKeepsTheMainWindowDisabled) {
  ASSERT_TRUE(Start());
  h->AdvanceTime(1001);
  DialogBackend* installed = GetDialogBackend();
  SetDialogBackend(nullptr);  // no window can be made
  {
    CProgress progress(5, "Slicing", 1);
    EXPECT_FALSE(progress.WindowShown());
    for (int i = 0; i < 5; ++i) {
      EXPECT_FALSE(progress.Step());
      EXPECT_FALSE(Frame()->IsEnabled());  // no second command can start inside this one
    }
  }
  SetDialogBackend(installed);
  EXPECT_TRUE(Frame()->IsEnabled());
}

TEST_F(OrvaAppTest, CustomColoursComeBackInTheNextRun) {
  ASSERT_TRUE(Start());
  HeadlessDialogs::ColourAnswer answer;
  answer.colour = 0x00FF00;
  std::array<uint32_t, 16> custom{};
  for (int i = 0; i < 16; ++i) custom[static_cast<size_t>(i)] = 0x111111u * static_cast<uint32_t>(i % 15);
  answer.customColours = custom;
  h->dialogs.colourAnswers.push_back(answer);
  EXPECT_EQ(PickColour(0x0000FF), 0x00FF00);
  h->dialogs.colourAnswers.push_back({});
  EXPECT_EQ(PickColour(0x0000FF), -1);
  EXPECT_EQ(h->dialogs.colourRequests.back().customColours, custom);
  MemoryProfile profile = Exit();
  TearDown();
  ResetSettings();
  ASSERT_TRUE(Start({}, &profile));
  h->dialogs.colourAnswers.push_back({});
  PickColour(0);
  EXPECT_EQ(h->dialogs.colourRequests.back().customColours, custom);
}

TEST_F(OrvaAppTest, SaveViewsWritesTheDocumentAreaExactly) {
  ASSERT_TRUE(Start({SampleRing()}));
  h->AdvanceTime(1001);
  const std::string dir = testing_support::ScratchDirectory();
  Canvas area = Frame()->GrabDocumentArea();
  ASSERT_GT(area.Width(), 0);
  // Cancelled: nothing written.
  h->backend.fileDialogAnswers.push_back(std::nullopt);
  Frame()->RouteCommand(kCmdSaveViews);
  ASSERT_EQ(h->backend.fileDialogs.size(), 1u);
  EXPECT_EQ(h->backend.fileDialogs[0].initialName, "orva.bmp");
  h->backend.fileDialogAnswers.push_back(dir + "/views");
  Frame()->RouteCommand(kCmdSaveViews);
  const std::string path = dir + "/views.bmp";
  Image24 image;
  ASSERT_EQ(ReadBmpFile(path, image), 1);
  ASSERT_EQ(image.width, area.Width());
  ASSERT_EQ(image.height, area.Height());
  int differing = 0;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels + static_cast<size_t>(image.height - 1 - y) * static_cast<size_t>(image.rowBytes);
    for (int x = 0; x < image.width; ++x)
      differing += MakeColour(row[3 * x + 2], row[3 * x + 1], row[3 * x]) != area.Row(y)[x];
  }
  FreeImage24(image);
  EXPECT_EQ(differing, 0);
  std::string out;
  ASSERT_EQ(RunProgram("identify", {"-format", "%w %h", path}, &out), 0);
  EXPECT_EQ(out, std::to_string(area.Width()) + " " + std::to_string(area.Height()));
  // An unwritable place: "Cannot write to file!", the file and the reason.
  h->backend.fileDialogAnswers.push_back(dir + "/no/such/folder/v.bmp");
  h->backend.messageBoxAnswers.push_back(kIdOk);
  Frame()->RouteCommand(kCmdSaveViews);
  ASSERT_FALSE(h->backend.messageBoxTexts.empty());
  EXPECT_EQ(h->backend.messageBoxTexts.back(), testing_support::CannotWriteTo(dir + "/no/such/folder/v.bmp", ENOENT));
}

TEST_F(OrvaAppTest, LaterStartsHandTheirFileToTheRunningProgram) {
  ASSERT_TRUE(Start());
  h->AdvanceTime(1001);
  CMainFrame* frame = Frame();
  EXPECT_FALSE(frame->OnShellOpenRequest(std::string(520, 'a')));
  frame->Enable(false);
  EXPECT_FALSE(frame->OnShellOpenRequest(SampleRing()));
  frame->Enable(true);
  frame->QueueShellOpenRequest(SampleRing());
  h->RunUntilIdle();
  EXPECT_EQ(frame->Caption(), std::string(kApplicationName) + " - ring.ozd");
}

TEST_F(OrvaAppTest, HelpSaysWhichFileIsMissing) {
  ASSERT_TRUE(Start());
  h->backend.messageBoxAnswers.push_back(kIdOk);
  Frame()->RouteCommand(kCmdHelpFinder);
  ASSERT_EQ(h->backend.messageBoxTexts.size(), 1u);
  EXPECT_NE(h->backend.messageBoxTexts[0].find(GetProgramDirectory() + "Orvanite.chm"), std::string::npos);
}

TEST(DesktopRegistration, TheDocumentTypeBelongsToTheProgram) {
  const std::string home = testing_support::ScratchDirectory();
  ASSERT_TRUE(RegisterDocumentType(home, "/opt/my programs/orvanite"));
  const std::string entry = ReadAll(home + "/applications/orvanite.desktop");
  EXPECT_NE(entry.find("Exec=\"/opt/my programs/orvanite\" %f\n"), std::string::npos);
  EXPECT_NE(entry.find("MimeType=application/x-orvanite-document;"), std::string::npos);
  const std::string mime = ReadAll(home + "/mime/packages/orvanite-document.xml");
  EXPECT_NE(mime.find("<glob pattern=\"*.ozd\"/>"), std::string::npos);
  EXPECT_NE(mime.find("Orva Document"), std::string::npos);
  // A program path with the characters the desktop reserves is quoted, never split or expanded.
  EXPECT_NE(DesktopEntryText("/a/$b\"c%d").find("Exec=\"/a/\\\\$b\\\\\"c%%d\" %f"), std::string::npos);
}

// A relative data folder (HOME=-x) reaches the desktop's tools as absolute folders, never as options.
TEST(DesktopRegistration, TheDesktopsToolsGetAbsoluteFolders) {
  namespace fs = std::filesystem;
  const fs::path dir = testing_support::ScratchDirectory();
  fs::create_directories(dir / "bin");
  for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
    std::ofstream(dir / "bin" / tool) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / tool).string()
                                      << ".part'\nmv '" << (dir / tool).string() << ".part' '" << (dir / tool).string()
                                      << "'\n";
    fs::permissions(dir / "bin" / tool, fs::perms::owner_all);
  }
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
  const fs::path kept = fs::current_path();
  fs::current_path(dir);
  const bool registered = RegisterDocumentType("-x", "/opt/orvanite");
  fs::current_path(kept);
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(registered);
  ASSERT_TRUE(testing_support::WaitForFile(dir / "update-mime-database"));
  ASSERT_TRUE(testing_support::WaitForFile(dir / "update-desktop-database"));
  EXPECT_EQ(ReadAll((dir / "update-mime-database").string()), (dir / "-x" / "mime").string() + "\n");
  EXPECT_EQ(ReadAll((dir / "update-desktop-database").string()), (dir / "-x" / "applications").string() + "\n");
}

}  // namespace
