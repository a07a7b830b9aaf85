#pragma once
// Result codes of every sound-kit call. The numbers are published: callers
// store and compare them, so they never change.
namespace ksound {

enum Result : int
{
  OK = 0,
  ERR_CHANNEL_ALLOC = 10,    // more voices than init's virtual channel count
  ERR_FILE_BAD = 19,
  ERR_FILE_COULDNOTSEEK = 20,
  ERR_FILE_EOF = 22,
  ERR_FILE_NOTFOUND = 23,
  ERR_FORMAT = 25,           // unknown data, or not of the suggested type
  ERR_INTERNAL = 33,
  ERR_INVALID_HANDLE = 36,   // a stale or null object or channel handle
  ERR_INVALID_PARAM = 37,
  ERR_MEMORY = 43,
  ERR_NOTREADY = 54,         // data not there yet (non-blocking opens, user files)
  ERR_UNSUPPORTED = 80,
};

// The published text for a result; "Unknown error." for numbers above 95.
const char* ErrorString(Result result);

}  // namespace ksound
