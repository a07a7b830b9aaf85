#pragma once
// The app's sandbox: the home folder given at start and the standard folders
// under it (Documents, Library, Library/Caches, Library/Preferences).
// Set once at boot, then read from any thread.
#include <string>

namespace hostos {

// Sets the home folder and creates the standard folders; false with a message when it cannot.
bool setHomeFolder(const std::string& path, std::string& error);
const std::string& homeFolder();
std::string documentsDirectory();
std::string libraryDirectory();
std::string cachesDirectory();
std::string preferencesDirectory();

}  // namespace hostos
