#pragma once
// The host's folders and the backup-exclusion attribute, as the device
// would give them. Here the app bundle and a home folder are configured at
// start-up (the home folder also from the "-home <folder>" switch); the
// documents folder is <home>/Documents and the caches folder
// <home>/Library/Caches.
//
// Threading: configure on the main thread before other threads ask.

#include <string>

// Sets the app bundle folder and the home folder; an empty text keeps the
// current value.
void SetHostFolders(const std::string& appBundlePath, const std::string& homeFolder);
std::string GetAppBundlePath();
// Empty when no home folder is known.
std::string GetDocumentsFolderPath();
std::string GetCachesFolderPath();

// The extended attribute that keeps a path out of backups (Linux allows
// only namespaced names, hence the "user." prefix).
constexpr const char* kBackupExclusionAttribute = "user.com.apple.MobileBackup";
// Sets (one byte of value 1) or removes the attribute; answers whether the call worked.
bool SetFileExcludedFromBackup(const std::string& path, bool excluded);
// With flag 1 or 8 in the mask: excludes the path when the value holds 1 or
// 8, includes it otherwise. Without them: true, nothing done.
bool ApplyBackupFlags(const std::string& path, int mask, int value);
