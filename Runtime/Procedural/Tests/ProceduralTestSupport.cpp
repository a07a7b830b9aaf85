#include "Runtime/Procedural/Tests/ProceduralTestSupport.h"

#include "Runtime/Procedural/ProceduralClasses.h"

namespace
{
// Entered before the texture tests' environment registers the classes, so
// the procedural classes are registered with them.
const bool gRegistered = (RegisterProceduralClasses(), true);
} // namespace
