#pragma once
// Test movie written with FFmpeg's MPEG-4 encoder into a Matroska file:
// `frames` frames of size x size pixels at `fps` frames a second. Frame i is
// a flat grey of luma 16 + 12 * i, so a decoded frame tells its index. The
// file appears whole or not at all.
#include <string>

namespace media
{
bool EncodeTestMovie(const std::string& path, int frames = 16, int size = 64, int fps = 4);
// The frame index a decoded BGRA frame of the test movie shows (by its blue value).
int TestMovieFrameIndex(int blue);
}  // namespace media
