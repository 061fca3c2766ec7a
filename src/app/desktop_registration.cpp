/*
 * Builds the texts of a desktop entry and a MIME package and installs both under the user's data
 * folder. RegisterDocumentType drives the rest: it clears the old files, makes the folders, writes
 * each file through a temporary one and then starts the cache tools. Both texts take the type's
 * name from kDocumentMimeType, which is what ties the program to the file pattern.
 */
#include "app/desktop_registration.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/process.h"
#include "platform/safe_file.h"

namespace {

// A desktop entry's Exec argument: quoted, with the characters the desktop entry format reserves escaped.
std::string QuotedExecArgument(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Two layers of escaping follow. Here a$b becomes a\$b and a percent sign is doubled, since a
    // single one would start a field code such as %f; the second pass then turns a\$b into a\\$b.
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  out += '"';
  // Inside a desktop entry's value a backslash is itself escaped once more.
  std::string value;
  for (char c : out) {
    if (c == '\\') value += '\\';
    // An entry's value is a single line: a line break kept here would end Exec and let the rest of
    // the path be read as another key.
    if (c == '\n' || c == '\r') continue;
    value += c;
  }
  return value;
}

bool WriteWhole(const std::string& path, const std::string& text) {
  ReplacementFile replacement(path);
  if (!replacement.IsOpen()) return false;
  std::FILE* file = std::fopen(replacement.TemporaryPath().c_str(), "wb");
  if (file == nullptr) return false;
  // A short write is passed on as false instead of returning at once, because the file still has
  // to be finished.
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return FinishTemporaryFile(file, written, replacement);
}

}  // namespace

std::string DesktopDataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as is an empty one, and the HOME folder is used instead.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

std::string RunningProgramPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

std::string DesktopEntryText(const std::string& programPath) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Orvanite\n"
         "GenericName=Jewellery CAD\n"
         "Comment=3-D modelling of jewels and their settings\n"
         "Exec=" + QuotedExecArgument(programPath) + " %f\n"
         "MimeType=" + std::string(kDocumentMimeType) + ";\n"
         "Terminal=false\n"
         "Categories=Graphics;3DGraphics;Engineering;\n";
}

std::string MimePackageText() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"" + std::string(kDocumentMimeType) + "\">\n"
         "    <comment>Orva Document</comment>\n"
         "    <glob pattern=\"*.ozd\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

bool RegisterDocumentType(const std::string& dataHome, const std::string& programPath) {
  if (dataHome.empty() || programPath.empty()) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  // Absolute, so that the folders handed to the desktop's tools can never read as their options.
  const fs::path home = fs::absolute(dataHome, ec);
  if (ec) return false;
  const fs::path applications = home / "applications";
  const fs::path packages = home / "mime" / "packages";
  // Errors of the removals and of the folder creation are not checked: a missing old file is
  // normal, and a folder that could not be made shows up as a failed write below.
  fs::remove(applications / kDesktopEntryName, ec);
  fs::remove(packages / kMimePackageName, ec);
  fs::create_directories(applications, ec);
  fs::create_directories(packages, ec);
  bool ok = WriteWhole((applications / kDesktopEntryName).string(), DesktopEntryText(programPath));
  // The call stands before "&& ok" so that the second file is written even when the first one
  // failed.
  ok = WriteWhole((packages / kMimePackageName).string(), MimePackageText()) && ok;
  // The desktop reads its caches, not the files: refresh them in the background when the tools exist.
  StartProgram("update-mime-database", {(home / "mime").string()});
  StartProgram("update-desktop-database", {applications.string()});
  return ok;
}
