// Hand-over to outside programs.
#include "exchange/outside_programs.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "app/shell.h"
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

// The program's path from the profile, asked for (and kept) when it is missing or not executable;
// empty when the user cancelled.
std::string ProgramPath(OutsideProgram program, const char* title, int& filterIndex) {
  Profile& profile = TheProfile();
  std::string path = profile.GetString(kOutsideProgramSection, PathKey(program), "");
  if (!path.empty() && access(path.c_str(), X_OK) == 0) return path;
  const char* chosen = PromptFileName(true, filterIndex, "All Files (*.*)|*.*|", title, nullptr, nullptr);
  if (chosen == nullptr) return std::string();
  path = chosen;
  profile.WriteString(kOutsideProgramSection, PathKey(program), path);
  return path;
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
  RunHidden({path, "-slc", slices});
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
  RemoveExchangeFile(path);
  SliceToStlFile(path, 0.05f, 0.05f);
}

void ExportCimagraphiGeometry() {
  BeginWaitCursor();
  WriteDxfCurves(g_objectListHead, CimagraphiFolder() + "/ozgeom.dxf");
  EndWaitCursor();
}

void SendToDeskProto() {
  const std::string stl = OutsideProgramExchangeFile("orvanite.stl");
  RemoveExchangeFile(stl);
  SliceToStlFile(stl, 0.05f, 0.05f);
  const std::string path =
      ProgramPath(OutsideProgram::kDeskProto, "Please select the DeskProto execution file...", g_deskProtoFilterIndex);
  if (path.empty()) return;
  RunHidden({path, stl});
}

void SendToObjetStudio() {
  SendSlicesTo(OutsideProgram::kObjet, 4, "Please select the Objet Studio execution file...", g_objetFilterIndex);
}

void SendToPerfactory() {
  SendSlicesTo(OutsideProgram::kPerfactory, 3, "Please select the EnvisionTec - Perfactory RP execution file...",
               g_perfactoryFilterIndex);
}
