/*
 * Maps result codes to fixed English texts through one switch. The texts are string literals, so a
 * caller may keep the pointer and must not free it.
 */
#include "Kits/Sound/Result.h"

namespace ksound {

const char* ErrorString(Result result)
{
  switch (result)
  {
    case OK: return "No error.";
    case ERR_CHANNEL_ALLOC: return "No channel could be allocated.";
    case ERR_FILE_BAD: return "The file could not be read.";
    case ERR_FILE_COULDNOTSEEK: return "The file could not seek.";
    case ERR_FILE_EOF: return "The file ended before its data did.";
    case ERR_FILE_NOTFOUND: return "File not found.";
    case ERR_FORMAT: return "The data is not of a supported or expected format.";
    case ERR_INTERNAL: return "An internal error occurred.";
    case ERR_INVALID_HANDLE: return "An invalid object handle was used.";
    case ERR_INVALID_PARAM: return "A parameter is out of range.";
    case ERR_MEMORY: return "Out of memory.";
    case ERR_NOTREADY: return "The data is not ready yet.";
    case ERR_UNSUPPORTED: return "A command issued was not supported by this object.  Possibly a plugin without certain callbacks specified.";
  }
  // Only numbers without a case get here. The switch has no default, which lets compilers warn
  // when a new enumerator lacks its text.
  return "Unknown error.";
}

}  // namespace ksound
