#pragma once
// The checks that decide whether a downloaded bundle may be loaded into the
// running player. Each clears the message, and on failure fills it (with
// the display name, the download's URL) and answers false; the loader logs
// it. They keep no state.
// Threading: main thread; the type check runs while the loader holds the
// persistent manager's lock.

#include <string>

class AssetBundle;

// Fails when the bundle's data lacks a runtime-compatibility mark (older
// stored forms, or a bundle made because the main file held none).
bool CheckAssetBundleRuntimeCompatibility(const AssetBundle& bundle, const std::string& displayName,
                                          std::string& message);
// A file with type trees passes. Without them, each stored type hash must
// equal the one the build settings list (scripts by their script hash,
// examined first; other types by class ID; a missing entry is the zero hash).
bool CheckSerializedFileTypeCompatibility(const std::string& archivePath, const std::string& displayName,
                                          std::string& message);
