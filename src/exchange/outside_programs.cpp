// Hand-over to outside programs.
#include "exchange/outside_programs.h"

#include <filesystem>
#include <system_error>

#include "platform/shell_paths.h"

std::string OutsideProgramFolder() {
  const std::string folder = UserDataDirectory() + "/exchange";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return folder;
}

std::string OutsideProgramExchangeFile(const std::string& name) { return OutsideProgramFolder() + "/" + name; }
