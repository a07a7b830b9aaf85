#pragma once
// Conversions between the texts the host's platform calls take and answer
// and the engine's texts. The platform's strings are UTF-8 here; a text the
// platform cannot represent becomes the empty string, never a null.
// Threading: any thread; no shared state.
#include <string>

// A C text (null allowed) as a platform string: null, or bytes that are not
// well-formed UTF-8, give "".
std::string ToPlatformString(const char* utf8);
