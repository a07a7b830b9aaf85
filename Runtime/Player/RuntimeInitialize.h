#pragma once
// The runtime's process-wide start-up and clean-up, on the main thread.
//
// RuntimeInitialize (once; later calls do nothing): records the main thread,
// sets up the memory manager, creates the file-system registry and runs the
// registered initialisers.
// RuntimeCleanup (only after RuntimeInitialize): runs the clean-ups, drops
// the logging state, destroys the file-system registry, runs the final
// frame maintenance and shuts the memory manager down.
bool RuntimeInitialize();
void RuntimeCleanup();
bool IsRuntimeInitialized();
