// Hand-over to outside CAM and rapid-prototyping programs: the files they are given live in a
// per-user folder that stays after the program ends (the private temporary folder does not).
#pragma once

#include <string>

// The folder of the files handed to outside programs (created on demand; no trailing '/').
std::string OutsideProgramFolder();
// A file of that folder.
std::string OutsideProgramExchangeFile(const std::string& name);
