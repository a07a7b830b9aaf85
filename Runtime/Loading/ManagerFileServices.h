#pragma once
// Connects the manager loading of the object model to the persistent
// manager, so the global managers are found in and read from the
// global-managers file. Call once after the persistent manager exists and
// before the global managers are loaded; the services reach the manager
// through GetPersistentManager() at each call, so they stay valid across a
// re-created manager and do nothing (an empty file) while there is none.
// Threading: install on the main thread before any manager loading.

void InstallManagerFileServices();
