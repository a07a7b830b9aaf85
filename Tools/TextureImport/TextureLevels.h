#pragma once
// The mip levels a written texture stores: those of its own size (5 x 3
// has three: 5 x 3, 2 x 1, 1 x 1), which every device reads, whether it
// takes non-power-of-two textures with mips as they are or rounds them up
// for drawing. The engine's own count on a device of the second kind (the
// builder has no device) counts the rounded size's levels, which a device of
// the first kind refuses as damaged.
class Texture2D;

// Makes `texture` width x height of `format`, with its own levels when
// `mipmaps`, else one; false when the engine refuses the size.
bool InitTextureWithOwnLevels(Texture2D& texture, int width, int height, int format, bool mipmaps);
