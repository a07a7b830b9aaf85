#pragma once
// Turns a finished streamed bundle archive into a loaded, registered
// AssetBundle, and unloads one again. Loading opens the archive's
// serialized files under their archive paths, runs the compatibility
// checks, finds the bundle object in the main file (or makes an empty one),
// attaches the archive and registers the bundle. Every failure logs its
// message and answers null, with whatever this load opened unloaded again.
//
// Threading: main thread. The persistent manager's lock is held from the
// check that no file is loaded already through the type checks.

#include <string>
#include <vector>

class AssetBundle;
class StreamedArchive;
class WWW;

// The bundle of a download whose transfer has ended, or null: while the
// transfer runs (the bytes still to come arrive through the main thread,
// so waiting for the archive here could never end), when the download
// failed (its error text says why), when it held no bundle archive, or
// after a logged failure. Asking twice gives
// the same bundle.
AssetBundle* GetAssetBundleFromWWW(WWW& www);
// displayName: the download's URL, used in the messages.
AssetBundle* LoadAssetBundleFromArchive(StreamedArchive* archive, const std::string& displayName, bool checks);
AssetBundle* LoadAssetBundleObject(const std::string& displayName, const std::string& mainPath,
                                   StreamedArchive& archive, bool checks);
// The persistent manager closes each listed serialized file.
void UnloadArchiveStreams(const std::vector<std::string>& archivePaths);
// Unregisters the bundle, unloads its files (with their loaded objects when
// asked; else loaded objects stay as plain objects, detached from the
// bundle), removes its redirects and destroys the bundle object. The files'
// streams close before the bundle (and with it the archive's files) goes.
void UnloadAssetBundleFiles(AssetBundle& bundle, bool unloadAllLoadedObjects);
