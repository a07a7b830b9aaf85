#pragma once
// The kit's C entry points for its managed layer (Kits/Push/Managed), which
// reaches them by P/Invoke into the player that links the kit. A dropped
// notification file's text goes, through the player's script message queue
// (QueueScriptMessage), to the method OnKitNotification of the named game
// object (a name or a path).
//
// Thread rule: call from the main thread; delivery happens on the kit's
// watcher thread into the queue, which hands it to scripts on the main
// thread. Texts are copied before a call returns.

extern "C"
{
// Watches the file at `dropPath` (replacing an earlier watch) for the object.
void KyvexPushWatch(const char* objectPath, const char* dropPath);
// Stops watching; nothing is queued after it returns.
void KyvexPushStopWatching();
}
