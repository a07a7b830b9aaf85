#pragma once
// The one thread that writes captured screen shots to their files. A capture
// waits for the previous store on it, then starts it with the image and the
// file name; the thread writes the file and ends. It never looks at its quit
// flag, so waiting for it means waiting until the file is written.
//
// Threading: started and waited for on the main thread.

class Thread;

Thread& GetScreenShotStoreThread();

// Engine clean-up, after every object is deleted and while the instance-ID
// map lock is still held: joins a started store (a failed join is logged and
// clean-up goes on); returns at once when none was ever started.
void WaitForScreenShotStore();
