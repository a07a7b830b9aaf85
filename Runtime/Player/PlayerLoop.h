#pragma once
// One frame of the player on the main thread. Refuses re-entry (logs
// "PlayerLoop called recursively!"); the steps other modules add plug in
// between the deferred-log pump at the start and the memory manager's frame
// maintenance at the end.
void PlayerLoop();
// How many frames PlayerLoop has completed.
int GetPlayerLoopFrameCount();
