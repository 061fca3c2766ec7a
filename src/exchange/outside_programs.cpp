// Hand-over to outside programs.
#include "exchange/outside_programs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "exchange/stl_reader.h"
#include "manufacturing/slice_commands.h"
#include "manufacturing/slicing.h"
#include "model/object_list.h"
#include "platform/application.h"
#include "platform/profile.h"
#include "platform/program_state.h"
#include "platform/shell_paths.h"

namespace {

int g_deskProtoFilterIndex = 1;
int g_objetFilterIndex = 1;
int g_perfactoryFilterIndex = 1;

void ResetOutsideProgramState() { g_deskProtoFilterIndex = g_objetFilterIndex = g_perfactoryFilterIndex = 1; }

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetOutsideProgramState);

Profile& TheProfile() {
  static MemoryProfile fallback;
  Application* app = Application::Current();
  return app != nullptr ? app->GetProfile() : fallback;
}

// The profile section whose integers also switch the programs' menu items on.
constexpr char kOutsideProgramSection[] = "Outside Programs";

enum class OutsideProgram { kDeskProto, kObjet, kPerfactory };

std::string PathKey(OutsideProgram program) {
  switch (program) {
    case OutsideProgram::kDeskProto: return "DeskProto Program";
    case OutsideProgram::kObjet: return "Objet Studio Program";
    case OutsideProgram::kPerfactory: return "Perfactory Program";
  }
  return "";
}

std::string MadeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return folder;
}

// An exchange file left from an earlier run would hand the outside program the earlier design when
// this run writes nothing.
void RemoveExchangeFile(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

// A program's setting as the file to start: a relative one is taken from the current folder, made
// absolute here so that the file checked is the very file started (never one of $PATH).
std::string AbsoluteProgramPath(const std::string& setting) {
  if (setting.empty()) return std::string();
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(setting, error);
  return error ? std::string() : absolute.lexically_normal().string();
}

bool IsStartableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's path from the profile, asked for (and kept) when it is missing or not executable;
// empty when the user cancelled. Always absolute.
std::string ProgramPath(OutsideProgram program, const char* title, int& filterIndex) {
  Profile& profile = TheProfile();
  std::string path = AbsoluteProgramPath(profile.GetString(kOutsideProgramSection, PathKey(program), ""));
  if (!path.empty() && IsStartableFile(path)) return path;
  const char* chosen = PromptFileName(true, filterIndex, "All Files (*.*)|*.*|", title, nullptr, nullptr);
  if (chosen == nullptr) return std::string();
  profile.WriteString(kOutsideProgramSection, PathKey(program), chosen);
  return AbsoluteProgramPath(chosen);
}

// Starts the outside program on its file; a program that cannot be started (not a program, its
// interpreter missing) says so rather than leaving the user waiting for it.
void StartOutsideProgram(const std::vector<std::string>& command) {
  if (!RunHidden(command)) ShowMessage("The program " + command.front() + " could not be started.");
}

// Paths handed to an outside program are absolute: a relative one would depend on its folder and
// could read as one of its options.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

// Cimagraphi's fixed names lie in a folder the CAM side shares, perhaps with other users, where the
// stale file may be someone else's link that cannot be removed: writing to the name would follow it.
// So once the stale file is gone, the name is taken by a new empty file of ours, made exclusively and
// never through a link, before anything is written; when that fails, the user is told and nothing is
// written. `claimed` identifies the file made.
bool ClaimExchangeFile(const std::string& path, struct stat& claimed) {
  RemoveExchangeFile(path);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    ShowMessage(GetUIString(10015) + "\n" + path);
    return false;
  }
  const bool known = fstat(fd, &claimed) == 0;
  close(fd);
  if (!known) claimed = {};
  return true;
}

// The claimed file, when the writer left it empty and untouched, goes again as a stale one would.
void ReleaseUnwrittenExchangeFile(const std::string& path, const struct stat& claimed) {
  struct stat now;
  if (lstat(path.c_str(), &now) == 0 && now.st_dev == claimed.st_dev && now.st_ino == claimed.st_ino &&
      now.st_size == 0)
    unlink(path.c_str());
}

void SendSlicesTo(OutsideProgram program, int machine, const char* title, int& filterIndex) {
  const int kept = g_presetSliceMachine;
  g_presetSliceMachine = machine;
  g_bridgeSliceFileName.clear();
  if (machine == 3) RemoveExchangeFile(OutsideProgramExchangeFile("orvanite.slc"));
  CutIntoSlicesCommand();
  g_presetSliceMachine = kept;
  if (g_bridgeSliceFileName.empty()) return;
  const std::string slices = g_bridgeSliceFileName;
  const std::string path = ProgramPath(program, title, filterIndex);
  if (path.empty()) return;
  StartOutsideProgram({path, "-slc", AbsolutePath(slices)});
}

}  // namespace

std::string OutsideProgramFolder() { return MadeFolder(UserDataDirectory() + "/exchange"); }

std::string OutsideProgramExchangeFile(const std::string& name) { return OutsideProgramFolder() + "/" + name; }

std::string CimagraphiFolder() {
  const std::string folder =
      TheProfile().GetString(kOutsideProgramSection, "Cimagraphi Folder", UserDataDirectory() + "/cimagraphi");
  return MadeFolder(folder);
}

void ImportCimagraphiSurface() {
  BeginWaitCursor();
  ReadStlFile(CimagraphiFolder() + "/ozsurface.sla");
  EndWaitCursor();
}

void ImportCimagraphiGeometry() {
  BeginWaitCursor();
  ReadDxfFile(CimagraphiFolder() + "/ozgeom.dxf");
  EndWaitCursor();
}

void ExportCimagraphiSurface() {
  const std::string path = CimagraphiFolder() + "/ozsurface.sla";
  struct stat claimed;
  if (!ClaimExchangeFile(path, claimed)) return;
  SliceToStlFile(path, 0.05f, 0.05f);
  ReleaseUnwrittenExchangeFile(path, claimed);
}

void ExportCimagraphiGeometry() {
  const std::string path = CimagraphiFolder() + "/ozgeom.dxf";
  struct stat claimed;
  if (!ClaimExchangeFile(path, claimed)) return;
  BeginWaitCursor();
  WriteDxfCurves(g_objectListHead, path);
  EndWaitCursor();
  ReleaseUnwrittenExchangeFile(path, claimed);
}

void SendToDeskProto() {
  const std::string stl = OutsideProgramExchangeFile("orvanite.stl");
  RemoveExchangeFile(stl);
  SliceToStlFile(stl, 0.05f, 0.05f);
  const std::string path =
      ProgramPath(OutsideProgram::kDeskProto, "Please select the DeskProto execution file...", g_deskProtoFilterIndex);
  if (path.empty()) return;
  StartOutsideProgram({path, stl});
}

void SendToObjetStudio() {
  SendSlicesTo(OutsideProgram::kObjet, 4, "Please select the Objet Studio execution file...", g_objetFilterIndex);
}

void SendToPerfactory() {
  SendSlicesTo(OutsideProgram::kPerfactory, 3, "Please select the EnvisionTec - Perfactory RP execution file...",
               g_perfactoryFilterIndex);
}
