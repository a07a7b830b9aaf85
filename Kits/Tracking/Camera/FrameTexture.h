#pragma once
// The camera frame written straight into an OpenGL ES texture, for the AR
// camera's video background: the frame the tracker read is the one shown,
// with no copy or conversion on the way (the texture holds RGB rows as the
// camera gives them, top row first; the background's texture coordinates
// turn it the right way up).
// Thread rule: the thread whose GL context the texture belongs to (the main
// thread); the context's texture binding, active unit and unpack state are
// as they were afterwards, so the engine's record of them stays true.

#include "Kits/Tracking/TrackingTypes.h"

namespace tracking
{
// texture: a 2D texture whose storage is RGB8 (the engine's RGB24) of the
// frame's size.
// False, nothing done, when no GL context is current on this thread, the
// frame's pixels are not its size's, or the context refuses the write (a
// texture smaller than the frame or of another format; an error the
// context held from before is taken for such a refusal).
bool WriteFrameToTexture(const Image& frame, unsigned texture);
}  // namespace tracking
