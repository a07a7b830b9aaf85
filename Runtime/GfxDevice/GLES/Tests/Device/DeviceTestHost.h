#pragma once
// The process around device tests on Mesa: an EAGL-style context whose
// pbuffer is the back buffer, the device created as the player creates it
// (ES 3.1, host API 4, directly: the player gives that API to Metal), the
// fake shader sheet, then every linked test. One device per process.

// Host API of a level argument ("ES2" 2, "ES3" 3, "ES31" 4), 0 if unknown.
int DeviceTestApiFromArgument(const char* level);

// Creates the device at host `api` over a backBufferSize x backBufferSize
// back buffer, runs the tests and destroys it. Call after InitGoogleTest;
// returns the process's exit code (1 when no device could be made).
int RunDeviceTests(int argc, char** argv, int api, int backBufferSize);
