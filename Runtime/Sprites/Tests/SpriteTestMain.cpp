// Enters the sprite classes' registration callbacks before main(), so the
// texture tests' environment registers and initialises them with the rest.
#include "Runtime/Sprites/SpriteClasses.h"

namespace
{
const bool gSpriteClassesEntered = (RegisterSpriteClasses(), true);
} // namespace
