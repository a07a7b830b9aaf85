#pragma once
// Names in type trees: frequent ones are stored as offsets into the engine's
// common-string buffer, so interning must find the buffer's entry whether or
// not the common-string table has been built yet (a tree built before start-up
// must still store the same offsets as one built after). Read-only; any thread.
#include "Runtime/Foundation/Strings/CommonStrings.h"

// The buffer's entry equal to text, or null when text is not a common string.
const char* FindTypeTreeCommonString(const char* text);
