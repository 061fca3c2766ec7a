#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/curve_object.h"
#include "model/document_file.h"
#include "model/facet_object.h"
#include "model/block_object.h"
#include "model/group_object.h"
#include "model/jewel_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "tools/kit/current_view.h"
#include "tools/transforms/boolean_commands.h"
#include "view/view_camera.h"
#include "model/surface_object.h"
#include "model/tline_object.h"
#include "platform/safe_file.h"
#include "placed_test_support.h"
#include "model_test_support.h"

namespace {

class CountingModel : public CSceneModel {
 public:
  void SetModified(int flag) override { modified = flag; }
  int modified = -1;
};

class DocumentTest : public ModelInViewTest<CountingModel> {
 protected:
  void SetUp() override {
    StartModelTest();
    ResetObjectList();
    ResetRecordingShellHost();
    ShowModel();
  }
  void TearDown() override {
    CloseModel();
    FinishModelTest();
  }

  CSceneObject* AddCurve(float x) {
    CCurveObject* curve = new CCurveObject();
    curve->SetPoints(2, nullptr, nullptr);
    curve->points[1] = Vec3(x, 1, 0);
    return AddObject(curve, 1);
  }

  std::vector<uint8_t> WriteList() {
    MemoryRecordStream out;
    RecordStream* previous = SetCurrentStream(&out);
    WriteObjectList(g_objectListHead);
    SetCurrentStream(previous);
    return out.Bytes();
  }

  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

CGroupObject* MakeUnion(int children) {
  CGroupObject* group = new CGroupObject();
  group->booleanKind = kBooleanUnion;
  for (int i = 0; i < children; ++i) {
    CFacetObject* child = new CFacetObject();
    child->SetPoints(1, nullptr, nullptr);
    child->points[0] = Vec3(static_cast<float>(i), 0, 0);
    group->AppendChild(child);
  }
  return group;
}

// The message of a save that failed for the system's reason `error`.
std::string CannotWrite(const std::string& path, int error) {
  return GetUIString(10015) + "\n\n" + path + "\n" + std::strerror(error);
}

int CountObjects() {
  int n = 0;
  for (CSceneObject* o = g_objectListHead; o; o = o->next) ++n;
  return n;
}

TEST_F(DocumentTest, DocumentsReadBackAndWriteTheSameBytes) {
  AddCurve(1);
  CSurfaceObject* surface = new CSurfaceObject();
  surface->SetPoints(4, nullptr, nullptr);
  surface->rows = surface->cols = 2;
  AddObject(surface, 1);
  CFacetObject* facet = new CFacetObject();
  facet->SetPoints(3, nullptr, nullptr);
  facet->SetFaces(1, new int32_t[1]{3}, new int32_t[3]{0, 1, 2});
  AddObject(facet, 1);
  CTLineObject* line = new CTLineObject();
  line->axis = 2;
  AddObject(line, 1)->state = 0;
  AddObject(new CJewelObject(), 1);
  CBlockObject* block = new CBlockObject();
  block->contourCount = 1;
  block->contourSizes = new int32_t[1]{4};
  block->contourLevels = new int32_t[1]{8};
  block->contourPoints = new Vec3[4]{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)};
  block->thickness = 0.5f;
  block->depthAxis = 2;
  block->verticalAxis = 1;
  AddObject(block, 1);
  AddObject(MakeUnion(2), 1);
  AddCurve(2)->state = -1;  // deleted: not written
  CSceneObject* nc = AddObject(new CSceneObject(), 1);  // type 0: left out
  (void)nc;
  std::vector<uint8_t> first = WriteList();
  EXPECT_EQ(std::string(first.begin(), first.begin() + 16), "QUILLERNSIGN0100");
  EXPECT_EQ(first[16], ':');
  EXPECT_EQ(first.back(), '#');

  MemoryRecordStream in(first);
  SetCurrentStream(&in);
  CSceneObject* head = nullptr;
  EXPECT_EQ(ReadObjectList(&head), 7);
  SetCurrentStream(nullptr);
  model.NewModel();
  g_objectListHead = head;
  RelinkObjectListCells();
  EXPECT_EQ(WriteList(), first);

  // A removed object (state 4) is written but dropped by the reader.
  g_objectListHead->state = kStateRemoved;
  std::vector<uint8_t> withRemoved = WriteList();
  MemoryRecordStream in2(withRemoved);
  SetCurrentStream(&in2);
  CSceneObject* head2 = nullptr;
  EXPECT_EQ(ReadObjectList(&head2), 6);
  SetCurrentStream(nullptr);
  DeleteObjectsUpToState(&head2, 0x7FFFFFFF);
}

TEST_F(DocumentTest, ReaderSkipsStrayBytesAndStopsAtTheEnd) {
  AddCurve(1);
  AddCurve(2);
  std::vector<uint8_t> bytes = WriteList();
  struct Case {
    const char* name;
    std::vector<uint8_t> input;
    int count;
  } cases[] = {
      {"no end marker", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), 2},
      {"stray byte", [&] { auto b = bytes; b.insert(b.begin() + 16, 0x0A); return b; }(), 2},
      {"0xFF ends", [&] { auto b = bytes; b.insert(b.begin() + 16, 0xFF); return b; }(), 0},
      {"cut inside the last record", std::vector<uint8_t>(bytes.begin(), bytes.end() - 20), 2},
      {"signature only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), 0},
      {"wrong 16th byte", [&] { auto b = bytes; b[15] = '1'; return b; }(), -1},
      {"short signature", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10), -1},
      {"unknown type code", [&] { auto b = bytes; b[17] = 7; return b; }(), 1},
  };
  for (const Case& c : cases) {
    MemoryRecordStream in(c.input);
    SetCurrentStream(&in);
    CSceneObject* head = reinterpret_cast<CSceneObject*>(8);
    EXPECT_EQ(ReadObjectList(&head), c.count) << c.name;
    SetCurrentStream(nullptr);
    if (c.count < 0) {
      EXPECT_EQ(head, reinterpret_cast<CSceneObject*>(8)) << c.name;
    } else {
      DeleteObjectsUpToState(&head, 0x7FFFFFFF);
    }
  }
}

// A surface's trim loops go to the file as they are read: the file opened and saved again keeps
// every loop, and the second file is the first byte for byte.
TEST_F(DocumentTest, TrimLoopsSurviveOpenAndSave) {
  const std::string dir = testing_support::ScratchDirectory();
  CSurfaceObject* surface = new CSurfaceObject();
  surface->SetPoints(4, nullptr, nullptr);
  surface->rows = surface->cols = 2;
  TrimLoop* first = new TrimLoop();
  first->count = 3;
  first->flag = 1;
  first->points = new float[6]{0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.75f};
  first->next = new TrimLoop();
  first->next->flag = 2;  // a loop without pairs
  surface->trimLoops = first;
  AddObject(surface, 1);
  ASSERT_EQ(SaveModel(model, dir + "/a.ozd"), 1);

  OpenOutcome outcome;
  ASSERT_EQ(OpenModel(model, dir + "/a.ozd", &outcome), 1);
  ASSERT_EQ(SaveModel(model, dir + "/b.ozd"), 1);
  ASSERT_EQ(OpenModel(model, dir + "/b.ozd", &outcome), 1);
  ASSERT_EQ(CountObjects(), 1);
  ASSERT_EQ(g_objectListHead->TypeCode(), kTypeSurface);
  const TrimLoop* loop = static_cast<CSurfaceObject*>(g_objectListHead)->trimLoops;
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->count, 3);
  EXPECT_EQ(loop->flag, 1);
  ASSERT_NE(loop->points, nullptr);
  EXPECT_EQ(std::vector<float>(loop->points, loop->points + 6), std::vector<float>({0, 0, 1, 0, 0.5f, 0.75f}));
  ASSERT_NE(loop->next, nullptr);
  EXPECT_EQ(loop->next->count, 0);
  EXPECT_EQ(loop->next->flag, 2);
  EXPECT_EQ(loop->next->next, nullptr);
  EXPECT_EQ(ReadFile(dir + "/b.ozd"), ReadFile(dir + "/a.ozd"));
}

TEST_F(DocumentTest, OpenAndSaveFiles) {
  std::string dir = testing_support::ScratchDirectory();
  std::string path = dir + "/ring.ozd";
  AddCurve(1);
  AddCurve(2);
  AddCurve(3)->state = -1;
  ASSERT_EQ(SaveModel(model, path), 1);
  EXPECT_EQ(model.modified, 0);
  std::string saved = ReadFile(path);
  EXPECT_FALSE(std::filesystem::exists(dir + "/ring.bak"));

  OpenOutcome outcome;
  EXPECT_EQ(OpenModel(model, path, &outcome), 1);
  EXPECT_EQ(outcome, OpenOutcome::kRead);
  ASSERT_EQ(CountObjects(), 2);
  EXPECT_EQ(g_objectListHead->serial, 0);
  EXPECT_EQ(g_objectListHead->next->serial, 1);
  EXPECT_EQ(g_nextSerial, 2);
  EXPECT_EQ(model.Undo(), 0);  // Open cannot be undone

  // The second save keeps the first file as the backup.
  AddCurve(4);
  ASSERT_EQ(SaveModel(model, path), 1);
  EXPECT_EQ(ReadFile(dir + "/ring.bak"), saved);
  OpenModel(model, path, &outcome);
  EXPECT_EQ(CountObjects(), 3);

  EXPECT_EQ(BackupFileName("a/ring.ozd"), "a/ring.bak");
  EXPECT_EQ(BackupFileName("ring"), "ring.bak");
  EXPECT_EQ(BackupFileName("ring.large"), "ring.large.bak");
  EXPECT_EQ(BackupFileName("x.bak"), "x.bak");

  // A document named like its own backup is not deleted by the save.
  std::string own = dir + "/x.bak";
  ASSERT_EQ(SaveModel(model, own), 1);
  ASSERT_EQ(SaveModel(model, own), 1);
  OpenModel(model, own, &outcome);
  EXPECT_EQ(CountObjects(), 3);

  // A wrong signature: "Invalid file format!", and the design that was open stays.
  std::string bad = dir + "/bad.ozd";
  std::ofstream(bad) << "QUILLERNSIGN0101:";
  RecordingShellHost& host = ResetRecordingShellHost();
  OpenModel(model, bad, &outcome);
  EXPECT_EQ(outcome, OpenOutcome::kBadFormat);
  EXPECT_EQ(CountObjects(), 3);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], GetUIString(10016));

  OpenModel(model, dir + "/none.ozd", &outcome);
  EXPECT_EQ(outcome, OpenOutcome::kNoFile);
  EXPECT_EQ(host.messages.size(), 1u);
  OpenModel(model, dir, &outcome);  // a folder exists but is no readable document
  EXPECT_EQ(outcome, OpenOutcome::kUnreadable);
}

TEST_F(DocumentTest, AReadErrorInsideTheFileIsUnreadableNotAShortDesign) {
  // Reading this file fails with an I/O error at its first byte, although it opens as a regular file.
  const std::string failing = "/proc/self/mem";
  {
    FileRecordStream file(failing, "rb");
    ASSERT_TRUE(file.IsOpen());
    uint8_t byte = 0;
    EXPECT_EQ(file.ReadRaw(&byte, 1), 0);
    EXPECT_TRUE(file.HasReadError());
    EXPECT_TRUE(file.AtEnd());
  }
  AddCurve(1);
  RecordingShellHost& host = ResetRecordingShellHost();
  OpenOutcome outcome = OpenOutcome::kRead;
  EXPECT_EQ(OpenModel(model, failing, &outcome), 1);
  EXPECT_EQ(outcome, OpenOutcome::kUnreadable);
  EXPECT_EQ(CountObjects(), 1);  // the design that was open stays
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], GetUIString(10018));

  // A short file is no read error: its end ends the list.
  std::string dir = testing_support::ScratchDirectory();
  std::ofstream(dir + "/short.ozd") << "QUILLERNSIGN0100";
  FileRecordStream file(dir + "/short.ozd", "rb");
  char buffer[32];
  EXPECT_EQ(file.ReadRaw(buffer, 32), 16);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_FALSE(file.HasReadError());
}

TEST_F(DocumentTest, TheReaderTellsACutInsideARecordFromACutBetweenRecords) {
  AddCurve(1);
  const size_t firstEnd = WriteList().size() - 1;  // signature, ':' and the first record
  AddCurve(2);
  const std::vector<uint8_t> bytes = WriteList();
  // Cut at every length past the signature: only a cut right behind a record (the second one's
  // marker or the end marker missing) leaves whole records; every other cut ends inside one.
  for (size_t length = 17; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    MemoryRecordStream in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
    SetCurrentStream(&in);
    CSceneObject* head = nullptr;
    ObjectListReadReport report;
    report.skipped = 5;
    const int count = ReadObjectList(&head, &report);
    SetCurrentStream(nullptr);
    const bool whole = length == firstEnd || length == bytes.size() - 1;
    EXPECT_EQ(report.cutShort, !whole);
    EXPECT_EQ(report.skipped, 0);
    if (whole) {
      EXPECT_EQ(count, length == firstEnd ? 1 : 2);
    }
    DeleteObjectsUpToState(&head, 0x7FFFFFFF);
  }
}

TEST_F(DocumentTest, ADesignWithSkippedRecordsOpensAndSaysSoOnce) {
  // An unknown type code and a curve without points (its reader finds it invalid) between two
  // good curves.
  AddCurve(1);
  std::vector<uint8_t> bytes = WriteList();
  bytes.pop_back();
  const uint8_t unknown[] = {':', 7, 0, 0, 0};
  bytes.insert(bytes.end(), std::begin(unknown), std::end(unknown));
  model.NewModel();
  CCurveObject* empty = new CCurveObject();
  AddObject(empty, 1);
  AddCurve(2);
  std::vector<uint8_t> rest = WriteList();
  bytes.insert(bytes.end(), rest.begin() + 16, rest.end());
  const std::string path = testing_support::ScratchDirectory() + "/skipped.ozd";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  MemoryRecordStream in(bytes);
  SetCurrentStream(&in);
  CSceneObject* head = nullptr;
  ObjectListReadReport report;
  EXPECT_EQ(ReadObjectList(&head, &report), 3);
  SetCurrentStream(nullptr);
  EXPECT_FALSE(report.cutShort);
  EXPECT_EQ(report.skipped, 2);
  DeleteObjectsUpToState(&head, 0x7FFFFFFF);

  RecordingShellHost& host = ResetRecordingShellHost();
  OpenOutcome outcome;
  OpenModel(model, path, &outcome);
  EXPECT_EQ(outcome, OpenOutcome::kRead);
  int live = 0;
  for (CSceneObject* o = g_objectListHead; o; o = o->next) live += o->state >= 0;
  EXPECT_EQ(live, 2);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], SkippedRecordsMessage(2));
  EXPECT_EQ(SkippedRecordsMessage(2), "2 objects of this file could not be read and were left out.");
}

// A file cut exactly between two records reads whole records only: it opens (stored files may end
// so) and says once that the design may lack objects; with its end mark it opens without a word.
TEST_F(DocumentTest, AFileEndingWithoutItsEndMarkOpensAndSaysSoOnce) {
  AddCurve(1);
  const size_t firstEnd = WriteList().size() - 1;  // signature, ':' and the first record
  AddCurve(2);
  AddCurve(3);
  const std::vector<uint8_t> bytes = WriteList();
  const std::string path = testing_support::ScratchDirectory() + "/cut.ozd";
  struct Case {
    size_t length;
    int objects;
    bool told;
  } const cases[] = {
      {bytes.size(), 3, false},     // the whole file, '#' last
      {bytes.size() - 1, 3, true},  // only the end mark cut off
      {firstEnd, 1, true},          // two records cut off
      {16, 0, true},                // the signature alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(c.length));
    RecordingShellHost& host = ResetRecordingShellHost();
    OpenOutcome outcome = OpenOutcome::kBadFormat;
    EXPECT_EQ(OpenModel(model, path, &outcome), 1);
    EXPECT_EQ(outcome, OpenOutcome::kRead);
    EXPECT_EQ(CountObjects(), c.objects);
    EXPECT_EQ(host.messages, c.told ? std::vector<std::string>{NoEndMarkMessage()} : std::vector<std::string>{});
  }
  EXPECT_EQ(NoEndMarkMessage(), "This file ends early: objects of the design may be missing.");
  // Records passed over and a missing end mark: still one message, telling both.
  std::vector<uint8_t> skipping(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(firstEnd));
  for (uint8_t b : {uint8_t{':'}, uint8_t{7}, uint8_t{0}, uint8_t{0}, uint8_t{0}}) skipping.push_back(b);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(skipping.data()), static_cast<std::streamsize>(skipping.size()));
  RecordingShellHost& host = ResetRecordingShellHost();
  OpenModel(model, path, nullptr);
  EXPECT_EQ(CountObjects(), 1);
  EXPECT_EQ(host.messages, std::vector<std::string>{SkippedRecordsMessage(1) + "\n" + NoEndMarkMessage()});
}

TEST_F(DocumentTest, FailedSaveKeepsTheOldFileAndSaysSo) {
  std::string dir = testing_support::ScratchDirectory();
  std::string path = dir + "/big.ozd";
  AddCurve(1);
  ASSERT_EQ(SaveModel(model, path), 1);
  std::string before = ReadFile(path);
  for (int i = 0; i < 50; ++i) AddCurve(static_cast<float>(i));
  model.modified = 1;

  // A disk that fills up: writes beyond 1000 bytes fail.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  RecordingShellHost& host = ResetRecordingShellHost();
  int result = SaveModel(model, path);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(model.modified, 1);
  // The message names the file and the system's reason.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], CannotWrite(path, EFBIG));
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".big.ozd."), std::string::npos) << "temporary left";
  }
  // A folder that does not exist.
  EXPECT_EQ(SaveModel(model, dir + "/missing/x.ozd"), 0);
  EXPECT_EQ(host.messages.back(), CannotWrite(dir + "/missing/x.ozd", ENOENT));
}

TEST_F(DocumentTest, InsertAppendsAndOneUndoTakesItBack) {
  std::string path = testing_support::ScratchDirectory() + "/part.ozd";
  AddCurve(1);
  AddCurve(2);
  ASSERT_EQ(SaveModel(model, path), 1);
  model.NewModel();
  AddCurve(9)->state = 0;
  MemoryRecordStream keep;
  SetCurrentStream(&keep);
  BeginUndoStep();
  InsertDocumentFile(path);
  InsertDocumentFile(path);
  EXPECT_EQ(GetCurrentStream(), &keep);  // the previous stream is current again
  SetCurrentStream(nullptr);
  ASSERT_EQ(CountObjects(), 5);
  EXPECT_EQ(g_nextSerial, 5);
  EXPECT_EQ(model.Undo(), 1);
  int undone = 0;
  for (CSceneObject* o = g_objectListHead->next; o; o = o->next) undone += o->state == 1 - 99;
  EXPECT_EQ(undone, 4);
  EXPECT_EQ(g_objectListHead->state, 0);

  RecordingShellHost& host = ResetRecordingShellHost();
  InsertDocumentFile(path + ".none");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], GetUIString(10018));

  // The Insert command asks for the file; cancelling inserts nothing.
  host.fileAnswers.push_back({std::nullopt, 1});
  InsertDocumentCommand();
  EXPECT_EQ(CountObjects(), 5);
  host.fileAnswers.push_back({path, 1});
  InsertDocumentCommand();
  EXPECT_EQ(CountObjects(), 7);
  EXPECT_EQ(host.fileDialogFilters.back(), "Orvanite Files (*.ozd)|*.ozd|All Files (*.*)|*.*|");
  EXPECT_EQ(WaitCursorCount(), 0);
  // The command's insert is a step of its own: one undo takes back its two objects and leaves the
  // curve added before the earlier inserts.
  EXPECT_EQ(model.Undo(), 1);
  int live = 0;
  for (CSceneObject* o = g_objectListHead; o; o = o->next) live += o->state >= 0;
  EXPECT_EQ(live, 1);
  EXPECT_EQ(g_objectListHead->state, 0);
}

TEST_F(DocumentTest, SavedDocumentsKeepTheirPermissions) {
  std::string dir = testing_support::ScratchDirectory();
  AddCurve(1);
  auto modeOf = [](const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
  };
  mode_t oldMask = umask(022);
  struct Case {
    mode_t umaskValue;
    int existingMode;  // -1: no file at the path yet
    int expected;
  } cases[] = {
      {022, -1, 0644},    // a new document is readable by others, as any new file
      {027, -1, 0640},
      {077, -1, 0600},
      {022, 0640, 0640},  // a document that exists keeps its permissions
      {077, 0664, 0664},
      {022, 0600, 0600},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir + "/doc" + std::to_string(n++) + ".ozd";
    if (c.existingMode >= 0) {
      std::ofstream(path) << "old";
      ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.existingMode)), 0);
    }
    umask(c.umaskValue);
    EXPECT_EQ(SaveModel(model, path), 1);
    umask(022);
    EXPECT_EQ(modeOf(path), c.expected) << path;
    if (c.existingMode >= 0) {
      EXPECT_EQ(modeOf(BackupFileName(path)), c.existingMode) << path;
    }
  }
  umask(oldMask);
}

// Between Open and Save, someone who may write the design's folder (a team's share) replaced the
// design by a link to the user's ~/.profile: the Save writes the design, never the linked file.
TEST_F(DocumentTest, SaveNeverWritesThroughALinkPlantedInASharedFolder) {
  namespace fs = std::filesystem;
  const std::string dir = testing_support::ScratchDirectory();
  fs::create_directories(dir + "/share");
  chmod((dir + "/share").c_str(), 01777);
  const std::string profile = dir + "/.profile";
  std::ofstream(profile) << "PATH=$HOME/bin:$PATH\n";
  const std::string design = dir + "/share/ring-v2.ozd";
  fs::create_symlink(profile, design);
  AddCurve(1);
  ASSERT_EQ(SaveModel(model, design), 1);
  EXPECT_EQ(ReadFile(profile), "PATH=$HOME/bin:$PATH\n");
  EXPECT_FALSE(fs::exists(dir + "/.profile.bak"));
  EXPECT_FALSE(fs::is_symlink(design));
  OpenOutcome outcome;
  OpenModel(model, design, &outcome);
  EXPECT_EQ(outcome, OpenOutcome::kRead);
  EXPECT_EQ(CountObjects(), 1);
}

TEST_F(DocumentTest, SaveThroughALinkOrOntoAFolder) {
  namespace fs = std::filesystem;
  std::string dir = testing_support::ScratchDirectory();
  fs::create_directories(dir + "/real");
  std::string target = dir + "/real/ring.ozd";
  std::ofstream(target) << "old";
  std::string link = dir + "/ring.ozd";
  fs::create_symlink(target, link);
  AddCurve(1);
  // The linked document is saved and keeps its backup beside it; the link stays a link.
  ASSERT_EQ(SaveModel(model, link), 1);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(dir + "/real/ring.bak"), "old");
  EXPECT_FALSE(fs::exists(dir + "/ring.bak"));
  OpenOutcome outcome;
  OpenModel(model, target, &outcome);
  EXPECT_EQ(outcome, OpenOutcome::kRead);
  EXPECT_EQ(CountObjects(), 1);

  // A name without a folder part is saved in the working folder, with its backup beside it.
  fs::path previousFolder = fs::current_path();
  fs::current_path(dir + "/real");
  EXPECT_EQ(SaveModel(model, "plain.ozd"), 1);
  EXPECT_EQ(SaveModel(model, "plain.ozd"), 1);
  fs::current_path(previousFolder);
  EXPECT_EQ(ReadFile(dir + "/real/plain.bak"), ReadFile(dir + "/real/plain.ozd"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/real"), fs::directory_iterator()), 4);  // no temporary

  // A folder at the path is neither replaced nor moved to the backup name.
  std::string folder = dir + "/folder.ozd";
  fs::create_directories(folder + "/inside");
  RecordingShellHost& host = ResetRecordingShellHost();
  model.modified = 1;
  EXPECT_EQ(SaveModel(model, folder), 0);
  EXPECT_TRUE(fs::is_directory(folder + "/inside"));
  EXPECT_FALSE(fs::exists(dir + "/folder.bak"));
  EXPECT_EQ(model.modified, 1);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], CannotWrite(folder, EISDIR));
}

// Write protection: a read-only document and a folder that may not be written keep what they hold.
// Root passes every permission check, so the saves then run in a child without privileges.
TEST_F(DocumentTest, SaveRespectsWriteProtection) {
  std::string dir = testing_support::ScratchDirectory() + "/protected";
  std::filesystem::create_directories(dir + "/closed");
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  std::string readOnly = dir + "/kept.ozd";
  std::ofstream(readOnly) << "old";
  // Readable by all, writable only by its owner: read-only to the child without privileges (and,
  // without root, to this process as well once it is 0444).
  ASSERT_EQ(chmod(readOnly.c_str(), geteuid() == 0 ? 0644 : 0444), 0);
  ASSERT_EQ(chmod((dir + "/closed").c_str(), 0555), 0);
  AddCurve(1);
  auto saves = [&] {
    RecordingShellHost& host = ResetRecordingShellHost();
    return SaveModel(model, readOnly) == 0 && SaveModel(model, dir + "/closed/new.ozd") == 0 &&
           ReadFile(readOnly) == "old" && !std::filesystem::exists(dir + "/kept.bak") &&
           std::filesystem::is_empty(dir + "/closed") &&
           host.messages == std::vector<std::string>{CannotWrite(readOnly, EACCES),
                                                     CannotWrite(dir + "/closed/new.ozd", EACCES)};
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(saves());
    return;
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = setgid(65534) == 0 && setuid(65534) == 0 && saves();
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(DocumentTest, ViewerFiles) {
  const uint8_t key[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  SetScrambleKey(key);
  MemoryRecordStream empty;
  SetCurrentStream(&empty);
  WriteViewerFile(nullptr, 1);
  EXPECT_EQ(empty.Bytes().size(), 18u * 2 + 2);

  AddCurve(1);
  AddCurve(2)->state = -3;
  MemoryRecordStream out;
  SetCurrentStream(&out);
  WriteViewerFile(g_objectListHead, 1);
  SetCurrentStream(nullptr);
  // Every call of n bytes wrote n + 1; decoding the calls gives the plain list.
  std::vector<uint8_t> plain;
  size_t at = 0;
  for (int64_t size : out.WriteSizes()) {
    const uint8_t* o = out.Bytes().data() + at;
    int n = static_cast<int>(size - 1);
    std::vector<uint8_t> t(static_cast<size_t>(n));
    for (int k = 0; k + 1 < n; ++k) t[static_cast<size_t>(n - 1 - k)] = static_cast<uint8_t>(((o[k] & 0x0F) << 4) | (o[k + 1] >> 4));
    t[0] = o[n];
    for (int i = 0; i < n; ++i) plain.push_back(static_cast<uint8_t>(t[static_cast<size_t>(i)] ^ key[i % 8]));
    at += static_cast<size_t>(size);
  }
  std::vector<uint8_t> expected(kViewerMagic, kViewerMagic + 18);
  expected.insert(expected.end(), {'!', '^', ')'});
  std::vector<uint8_t> record = SaveToBytes(*g_objectListHead);
  expected.insert(expected.end(), record.begin(), record.end());
  expected.push_back('&');
  EXPECT_EQ(plain, expected);

  std::string path = testing_support::ScratchDirectory() + "/v.ozv";
  EXPECT_EQ(ExportViewerFile(g_objectListHead, path), 1);
  EXPECT_EQ(std::filesystem::file_size(path), out.Bytes().size());
  EXPECT_EQ(ExportViewerFile(g_objectListHead, path + "/no"), 0);

  // An export that fails on a full disk leaves the earlier viewer file whole.
  std::string before = ReadFile(path);
  for (int i = 0; i < 50; ++i) AddCurve(static_cast<float>(i));
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = before.size() + 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int result = ExportViewerFile(g_objectListHead, path);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(path), before);
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".v.ozv."), std::string::npos) << "temporary left";
  }
}

TEST_F(DocumentTest, WalksDoNotVisitObjectsAppendedDuringThem) {
  for (int i = 0; i < 3; ++i) AddCurve(static_cast<float>(i));
  g_objectListHead->next->state = 0;
  int visited = 0;
  CSceneObject* cursor = nullptr;
  while (CSceneObject* o = NextObject(&cursor, 1, 0)) {
    ++visited;
    AddObjectCopy(o);
  }
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(CountObjects(), 5);
  // After the end the same cursor starts over at the head.
  EXPECT_EQ(NextObject(&cursor, -1, 2), g_objectListHead);
  cursor = nullptr;
  int curves = 0;
  while (NextObject(&cursor, -1, 2)) ++curves;
  EXPECT_EQ(curves, 5);
  cursor = nullptr;
  EXPECT_EQ(NextObject(&cursor, -1, 90), nullptr);

  // Without a current camera nothing is added.
  SetCurrentCamera(nullptr);
  CCurveObject* lonely = new CCurveObject();
  EXPECT_EQ(AddObject(lonely, 1), lonely);
  EXPECT_EQ(CountObjects(), 5);
  delete lonely;
  SetCurrentCamera(&camera);
}

TEST_F(DocumentTest, ChildrenTakenBackLeaveLaterObjectsInTheList) {
  CSceneObject* a = AddCurve(0);
  // Three children of a Boolean object, linked among themselves.
  CSceneObject* c1 = new CCurveObject();
  CSceneObject* c2 = new CCurveObject();
  CSceneObject* c3 = new CCurveObject();
  c1->next = c2;
  c2->next = c3;
  DissolvedChildren run = SpliceChildrenIntoList(c1);
  EXPECT_EQ(a->next, c1);
  EXPECT_EQ(g_appendCell, &c3->next);
  // A new object after the dissolve, then both undone: the children go back, the object stays.
  CSceneObject* later = AddCurve(5);
  EXPECT_EQ(c3->next, later);
  EXPECT_EQ(TakeChildrenBack(run), c1);
  EXPECT_EQ(a->next, later);
  EXPECT_EQ(c3->next, nullptr);
  EXPECT_EQ(g_appendCell, &later->next);
  EXPECT_EQ(CountObjects(), 2);
  // Without anything after them the append cell comes back to the cell before the children.
  DissolvedChildren again = SpliceChildrenIntoList(c1);
  EXPECT_EQ(TakeChildrenBack(again), c1);
  EXPECT_EQ(g_appendCell, &later->next);
  EXPECT_EQ(later->next, nullptr);
  DeleteObjectsUpToState(&c1, 0x7FFFFFFF);
}

TEST_F(DocumentTest, DisBooleanNewObjectThenUndoTwice) {
  AddCurve(0);
  CGroupObject* group = static_cast<CGroupObject*>(AddObject(MakeUnion(3), 1));
  CSceneObject* first = group->children;
  // Dis-Boolean.
  model.BeginUndoStep();
  RecordUndo(group, kUndoGroupDissolved);
  DissolveGroup(group, 1);
  EXPECT_EQ(group->state, 1 - 99);
  EXPECT_EQ(CountObjects(), 5);
  // A new object in a step of its own.
  model.BeginUndoStep();
  CSceneObject* later = AddCurve(7);
  EXPECT_EQ(CountObjects(), 6);
  // Undo the new object, then the Dis-Boolean: the children go back into the group, the new
  // object stays in the list (undone) and is not captured as a child.
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(later->state, 1 - 99);
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(group->state, 1);
  EXPECT_EQ(group->children, first);
  EXPECT_EQ(group->ChildCount(), 3);
  EXPECT_EQ(group->next, later);
  EXPECT_EQ(later->next, nullptr);
  EXPECT_EQ(g_appendCell, &later->next);
  // The saved group holds its three children only.
  std::vector<uint8_t> record = SaveToBytes(*group);
  ObjectPtr back = LoadFromBytes(record);
  EXPECT_EQ(static_cast<CGroupObject*>(back.get())->ChildCount(), 3);
  // Redo both again.
  EXPECT_EQ(model.Redo(), 1);
  EXPECT_EQ(group->IsDissolved(), true);
  // The children come back at their place, between the group and the later object.
  EXPECT_EQ(group->next, first);
  EXPECT_EQ(first->next->next->next, later);
  EXPECT_EQ(model.Redo(), 1);
  EXPECT_EQ(later->state, 1);
  EXPECT_EQ(CountObjects(), 6);
}

// Undo back over a stretch of steps and Redo to its end give the design of before byte for byte:
// every object is back at its place of the list, which the file stores and the walks follow.
TEST_F(DocumentTest, UndoThenRedoKeepsTheOrderOfTheList) {
  const std::string dir = testing_support::ScratchDirectory();
  AddObject(MakeUnion(2), 1);
  CSceneObject* curve = AddCurve(1);
  AddObject(MakeUnion(1), 1);
  // A Boolean step: the two picked Boolean objects go into a new union.
  model.BeginUndoStep();
  MakeBooleanObject(kBooleanUnion, nullptr);
  // Dis-Boolean of the new union (its children, copies of the two, join the list) and of the
  // first copy's own union in a second step.
  model.BeginUndoStep();
  DisBooleanCommand();
  model.BeginUndoStep();
  DisBooleanCommand();
  // A copy step, and a curve of a step of its own.
  model.BeginUndoStep();
  AddObjectCopy(curve);
  model.BeginUndoStep();
  AddCurve(5);
  ASSERT_EQ(SaveModel(model, dir + "/before.ozd"), 1);
  for (int undone = 1; undone <= 5; ++undone) {
    SCOPED_TRACE(undone);
    for (int i = 0; i < undone; ++i) ASSERT_EQ(model.Undo(), 1);
    for (int i = 0; i < undone; ++i) ASSERT_EQ(model.Redo(), 1);
    ASSERT_EQ(SaveModel(model, dir + "/after.ozd"), 1);
    EXPECT_EQ(ReadFile(dir + "/after.ozd"), ReadFile(dir + "/before.ozd"));
  }
}

TEST_F(DocumentTest, UndoOfABooleanTransformKeepsTheChildObjects) {
  CGroupObject* group = static_cast<CGroupObject*>(AddObject(MakeUnion(2), 1));
  CSceneObject* child0 = group->children;
  CSceneObject* child1 = child0->next;
  model.BeginUndoStep();
  RecordUndo(group, kUndoSavedCopy);
  Matrix4 move = kIdentityMatrix;
  move[12] = 10;
  group->Transform(move, 1);
  EXPECT_EQ(static_cast<CFacetObject*>(child1)->points[0].x, 11);
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(group->children, child0);
  EXPECT_EQ(child0->next, child1);
  EXPECT_EQ(static_cast<CFacetObject*>(child1)->points[0].x, 1);
  EXPECT_EQ(group->placement[12], 0);
  EXPECT_EQ(model.Redo(), 1);
  EXPECT_EQ(group->children, child0);
  EXPECT_EQ(static_cast<CFacetObject*>(child1)->points[0].x, 11);
}

TEST_F(DocumentTest, JewelTests) {
  CJewelObject jewel;
  CCurveObject flaggedCurve;
  flaggedCurve.jewelFlag = 1;
  CFacetObject flaggedMesh;
  flaggedMesh.jewelFlag = 1;
  CFacetObject mesh;
  EXPECT_TRUE(IsJewelObject(&jewel));
  EXPECT_FALSE(IsJewelObject(&flaggedCurve));
  EXPECT_TRUE(IsJewelObject(&flaggedMesh));
  EXPECT_FALSE(IsJewelObject(&mesh));

  CGroupObject subtraction;
  subtraction.booleanKind = kBooleanSubtraction;
  subtraction.AppendChild(new CJewelObject());
  subtraction.AppendChild(new CBlockObject());
  EXPECT_TRUE(IsJewelObject(&subtraction));
  CGroupObject both;
  both.AppendChild(new CJewelObject());
  both.AppendChild(new CBlockObject());
  EXPECT_FALSE(IsJewelObject(&both));
  CGroupObject empty;
  EXPECT_TRUE(IsJewelObject(&empty));
}

TEST_F(DocumentTest, UndoRingKeeps127Steps) {
  model.NewModel();
  CSceneObject* curve = AddCurve(0);
  for (int i = 0; i < 130; ++i) {
    model.BeginUndoStep();
    RecordUndo(curve, kUndoSavedCopy);
    curve->state = i;
  }
  int undone = 0;
  while (model.Undo()) ++undone;
  EXPECT_EQ(undone, 127);
  EXPECT_EQ(curve->state, 2);  // back to the state before step 4 of 130
  RecordingShellHost& host = ResetRecordingShellHost();
  EXPECT_EQ(UndoWithMessage(), 0);
  EXPECT_EQ(host.messages.size(), 1u);
  int redone = 0;
  while (model.Redo()) ++redone;
  EXPECT_EQ(redone, 127);
  EXPECT_EQ(curve->state, 129);
  EXPECT_EQ(RedoWithMessage(), 0);
  EXPECT_EQ(host.messages.back(), GetUIString(10019));
}

TEST_F(DocumentTest, NewStepDropsTheRedoSteps) {
  CSceneObject* curve = AddCurve(0);
  model.BeginUndoStep();
  RecordUndo(curve, kUndoSavedCopy);
  static_cast<CCurveObject*>(curve)->points[1].x = 50;
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(static_cast<CCurveObject*>(curve)->points[1].x, 0);
  EXPECT_EQ(model.Redo(), 1);
  EXPECT_EQ(static_cast<CCurveObject*>(curve)->points[1].x, 50);
  EXPECT_EQ(model.Undo(), 1);
  model.BeginUndoStep();
  EXPECT_EQ(UndoLastStep(), 0);  // nothing recorded since the step began
  RecordUndo(curve, kUndoSavedCopy);
  EXPECT_EQ(model.Redo(), 0);
}

// A drag takes its preview back and saves the object again at every step (its saved copies made in
// the memory of the step taken back): one undo after it gives the mesh as it was before the drag, one
// redo the last step, whatever the steps did to its points and faces.
TEST_F(DocumentTest, ADragsStepsOfAMeshUndoToTheMeshAsItWas) {
  auto* mesh = new CFacetObject();
  const Vec3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mesh->SetPoints(4, corners);
  auto faces = [mesh](std::vector<int32_t> sizes, std::vector<int32_t> indices) {
    auto* s = new int32_t[sizes.size()];
    auto* i = new int32_t[indices.size()];
    std::copy(sizes.begin(), sizes.end(), s);
    std::copy(indices.begin(), indices.end(), i);
    mesh->SetFaces(static_cast<int>(sizes.size()), s, i);
  };
  faces({3, 3}, {0, 1, 2, 0, 2, 3});
  AddObject(mesh, 1);
  struct Step {
    float dx;
    int faceSet;  // 0 as it is, 1 one quad, 2 four triangles
  };
  const Step steps[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 0}};
  std::vector<int32_t> lastSizes, lastIndices;
  float lastX = 0;
  for (const Step& step : steps) {
    UndoLastStep();
    model.BeginUndoStep();
    RecordUndo(mesh, kUndoPickCopy);
    for (Vec3& p : mesh->points) p.x += step.dx;
    if (step.faceSet == 1) faces({4}, {0, 1, 2, 3});
    if (step.faceSet == 2) faces({3, 3, 3, 3}, {0, 1, 2, 0, 2, 3, 1, 2, 3, 0, 1, 3});
    lastX = mesh->points[1].x;
    lastSizes.assign(mesh->faceSizes, mesh->faceSizes + mesh->faceCount);
    int64_t sum = 0;
    for (int32_t s : lastSizes) sum += s;
    lastIndices.assign(mesh->faceIndices, mesh->faceIndices + sum);
  }
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(mesh->points[1].x, 1.0f);
  EXPECT_EQ(std::vector<int32_t>(mesh->faceSizes, mesh->faceSizes + mesh->faceCount), (std::vector<int32_t>{3, 3}));
  EXPECT_EQ(std::vector<int32_t>(mesh->faceIndices, mesh->faceIndices + 6), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(model.Undo(), 0) << "the drag is one step";
  EXPECT_EQ(model.Redo(), 1);
  EXPECT_EQ(mesh->points[1].x, lastX);
  EXPECT_EQ(std::vector<int32_t>(mesh->faceSizes, mesh->faceSizes + mesh->faceCount), lastSizes);
  EXPECT_EQ(std::vector<int32_t>(mesh->faceIndices, mesh->faceIndices + lastIndices.size()), lastIndices);
}

TEST_F(DocumentTest, DeleteTwiceThenUndelete) {
  CSceneObject* a = AddCurve(0);
  CSceneObject* b = AddCurve(1);
  // Two delete commands.
  for (CSceneObject* victim : {a, b}) {
    model.BeginUndoStep();
    AgeDeletedObjects();
    RecordUndo(victim, kUndoSavedCopy);
    victim->state = -1;
  }
  EXPECT_EQ(a->state, -2);
  EXPECT_EQ(b->state, -1);
  model.BeginUndoStep();
  UndeleteLast();
  EXPECT_EQ(b->state, 1);
  EXPECT_EQ(a->state, -1);
  // Undo of the undelete, then of the second deletion.
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(b->state, -1);
  EXPECT_EQ(a->state, -2);
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(b->state, 1);
  EXPECT_EQ(a->state, -1);
}

constexpr int kModes[] = {0, 10, 20, 100};

// What one draw produced: the number of primitives and of vertices.
struct Drawn {
  size_t primitives = 0;
  size_t vertices = 0;
  bool operator==(const Drawn&) const = default;
};

void PrintTo(const Drawn& d, std::ostream* os) { *os << "{" << d.primitives << ", " << d.vertices << "}"; }

// What the object draws in the mode, as primitives and vertices.
Drawn DrawnBy(CSceneObject& object, int mode) {
  std::vector<RecordedPrimitive> drawn;
  std::vector<RecordedPrimitive>* previous = SetPrimitiveRecorder(&drawn);
  object.Draw(mode);
  SetPrimitiveRecorder(previous);
  Drawn d;
  d.primitives = drawn.size();
  for (const RecordedPrimitive& p : drawn) d.vertices += p.vertices.size();
  return d;
}

// A curve, a surface and a filleted block, each with the level; the block's contour carries it
// into its side surfaces and outline curves.
std::vector<CSceneObject*> ObjectsWithLevel(int32_t level) {
  CCurveObject* curve = NewCurve({Vec3(0, 0, 0), Vec3(30, 10, 0), Vec3(60, 0, 0), Vec3(90, 20, 0), Vec3(120, 0, 0)});
  curve->level = level;

  CSurfaceObject* surface = new CSurfaceObject();
  surface->SetPoints(24, nullptr, nullptr);
  surface->rows = 4;
  surface->cols = 6;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 6; ++j)
      surface->NetPoint(i, j) = Vec3(40.0f * static_cast<float>(j), 30.0f * static_cast<float>(i), static_cast<float>(i * j));
  surface->uLevel = level;
  surface->vLevel = level;
  surface->cvsHidden = 0;
  surface->materialName = kMaterialGold;

  CBlockObject* block = new CBlockObject();
  block->placement = kIdentityMatrix;
  block->contourCount = 1;
  block->contourSizes = new int32_t[1]{5};
  block->contourLevels = new int32_t[1]{level};
  block->contourPoints = new Vec3[5]{Vec3(0, 0, 0), Vec3(50, 0, 0), Vec3(60, 40, 0), Vec3(20, 60, 0), Vec3(-10, 30, 0)};
  block->horizontalAxis = 0;
  block->verticalAxis = 1;
  block->depthAxis = 2;
  block->frontEnd = kBlockEndFillet;
  block->backEnd = kBlockEndChamfer;
  block->thickness = 10;
  block->edgeRadius = 2;
  block->materialName = kMaterialGold;
  BuildGeometry(*block);
  return {curve, surface, block};
}

// Per level, per object (curve, surface, block) and per mode (0, 10, 20, 100): what the design read
// back from its file draws.
using LevelDraws = std::vector<std::vector<Drawn>>;

// Drawing levels come from files as any 32-bit value: a design that holds absurd ones must open and
// draw in every wire-frame mode without overflowing, and ordinary levels must draw as they always did.
TEST_F(DocumentTest, AnyDrawingLevelOpensAndDrawsInEveryMode) {
  g_drawContext.viewportMatrix = kIdentityMatrix;
  SetModelMatrix(kIdentityMatrix);
  const std::string path = testing_support::ScratchDirectory() + "/levels.ozd";
  const int32_t levels[] = {INT_MAX, -1, 0, 1 << 30, INT_MIN, 3, 8};
  std::vector<std::pair<int32_t, LevelDraws>> results;
  for (int32_t level : levels) {
    SCOPED_TRACE(level);
    ResetObjectList();
    for (CSceneObject* object : ObjectsWithLevel(level)) AddObject(object, 1)->state = 0;
    ASSERT_EQ(SaveModel(model, path), 1);
    OpenOutcome outcome;
    OpenModel(model, path, &outcome);
    ASSERT_EQ(outcome, OpenOutcome::kRead);
    if (level == INT_MAX) {
      // The reproducer of the overflow the quick iso-curves had, for the fuzz targets to run again.
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      WriteSeed("largest_levels", document, "document_reader");
      for (CSceneObject* object = g_objectListHead; object; object = object->next) {
        if (object->TypeCode() == kTypeSurface) WriteSeed("surface_largest_levels", SaveToBytes(*object));
        if (object->TypeCode() == kTypeBlock) WriteSeed("block_largest_level", SaveToBytes(*object));
      }
    }
    LevelDraws draws;
    for (CSceneObject* object = g_objectListHead; object; object = object->next) {
      ASSERT_EQ(object->state, 0);
      draws.emplace_back();
      for (int mode : kModes) {
        const Drawn d = DrawnBy(*object, mode);
        // The caps of the draws hold whatever the level: some hundred thousand vertices at most.
        // A negative level draws no samples; everything else draws something.
        if (level != INT_MIN) {
          EXPECT_GT(d.primitives, 0u) << "mode " << mode;
        }
        EXPECT_LE(d.vertices, 600000u) << "mode " << mode;
        draws.back().push_back(d);
      }
    }
    ASSERT_EQ(draws.size(), 3u);
    results.emplace_back(level, draws);
  }
  auto of = [&](int32_t level) -> const LevelDraws& {
    for (const auto& [l, d] : results)
      if (l == level) return d;
    return results.front().second;
  };
  // The largest level draws what the largest the caps allow draws, and a negative level draws as 0:
  // the control net or polygon.
  EXPECT_EQ(of(INT_MAX), of(1 << 30));
  EXPECT_EQ(of(-1), of(0));

  // Ordinary levels draw exactly what they always drew.
  const LevelDraws expected3 = {
      {{10, 41}, {1, 13}, {10, 41}, {9, 41}},
      {{12, 110}, {2, 18}, {26, 320}, {26, 320}},
      {{8, 78}, {2, 32}, {89, 760}, {87, 760}},
  };
  const LevelDraws expected8 = {
      {{10, 61}, {1, 17}, {10, 61}, {9, 61}},
      {{12, 186}, {2, 34}, {66, 2050}, {66, 2050}},
      {{8, 118}, {2, 42}, {164, 1860}, {162, 1860}},
  };
  EXPECT_EQ(of(3), expected3);
  EXPECT_EQ(of(8), expected8);
}

}  // namespace
