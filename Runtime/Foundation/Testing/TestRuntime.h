#pragma once
// Start and stop of the foundation's runtime pieces for test executables:
// main thread recorded, memory manager set up, initialisers run; the stop
// runs the clean-ups and shuts the memory manager down.
void StartTestRuntime();
void StopTestRuntime();
