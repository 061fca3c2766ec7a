// Hand-over to outside CAM and rapid-prototyping programs (Cimagraphi, DeskProto, Objet Studio,
// EnvisionTec Perfactory RP) through files and argument lists only. The files they are given live in
// a per-user folder that stays after the program ends (the private temporary folder does not). Each
// program's path is a string of the profile section "Outside Programs", asked for when it is missing
// or not executable; the program starts detached, never through a shell.
#pragma once

#include <string>

// The folder of the files handed to outside programs (created on demand; no trailing '/').
std::string OutsideProgramFolder();
// A file of that folder.
std::string OutsideProgramExchangeFile(const std::string& name);
// Cimagraphi's exchange folder: the profile value "Cimagraphi Folder", by default "cimagraphi" in the
// per-user data folder (created on demand).
std::string CimagraphiFolder();

void ImportCimagraphiSurface();
void ImportCimagraphiGeometry();
void ExportCimagraphiSurface();
void ExportCimagraphiGeometry();
void SendToDeskProto();
void SendToObjetStudio();
void SendToPerfactory();
