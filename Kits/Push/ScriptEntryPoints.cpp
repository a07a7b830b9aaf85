/*
 * Binds one process-wide watcher to the C interface, turning each delivery into a script message
 * for the object given to the latest watch call.
 */
#include "Kits/Push/ScriptEntryPoints.h"

#include <string>

#include "Kits/Push/DropFolderWatcher.h"

// The player's queue of messages to scripts (Runtime/Mono exports it).
extern "C" void QueueScriptMessage(const char* objectName, const char* methodName, const char* argument);

namespace {
push::DropFolderWatcher& Watcher() {
  static push::DropFolderWatcher watcher;
  return watcher;
}
}  // namespace

extern "C" void KyvexPushWatch(const char* objectPath, const char* dropPath) {
  std::string object = objectPath ? objectPath : "";
  // The lambda owns a copy of the object name, because the caller's pointer may be gone when the
  // watcher thread delivers. Null arguments become empty strings.
  Watcher().start(dropPath ? dropPath : "", [object](const std::string& contents) {
    QueueScriptMessage(object.c_str(), "OnKitNotification", contents.c_str());
  });
}

extern "C" void KyvexPushStopWatching() { Watcher().stop(); }
