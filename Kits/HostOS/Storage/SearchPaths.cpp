#include "Kits/HostOS/Storage/SearchPaths.h"

#include "Kits/HostOS/Core/Text.h"

namespace hostos {
namespace {
std::string& home() {
  static std::string path;
  return path;
}
}  // namespace

bool setHomeFolder(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no home folder given";
    return false;
  }
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  for (const char* sub : {"/Documents", "/Library", "/Library/Caches", "/Library/Preferences"}) {
    std::string reason;
    if (!makeFolders(trimmed + sub, &reason)) {
      error = "cannot create '" + trimmed + sub + "': " + reason;
      return false;
    }
  }
  home() = trimmed;
  return true;
}

const std::string& homeFolder() { return home(); }
std::string documentsDirectory() { return home() + "/Documents"; }
std::string libraryDirectory() { return home() + "/Library"; }
std::string cachesDirectory() { return home() + "/Library/Caches"; }
std::string preferencesDirectory() { return home() + "/Library/Preferences"; }

}  // namespace hostos
