#pragma once
// Test movie written with FFmpeg's MPEG-4 encoder into a Matroska file:
// `frames` frames of size x size pixels at `fps` frames a second. Frame i is
// a flat grey of luma 16 + 12 * (i % 19), so a decoded frame tells its index
// (modulo 19 in longer movies). A directional movie shows which way is up
// and which way time runs over that grey: a blue band across its top
// quarter with the white text "KYVEX" from its left edge, and a red bar
// (a tenth of the width) moving left to right below it, one twentieth of
// the width a frame, starting again at the left edge. Variants add a sine
// sound track (16-bit PCM, mono, 44100 Hz, as long as the video) or leave
// the video track out. The colours are limited-range BT.601, or BT.709 with
// the file tagged so. The file appears whole or not at all.
#include <string>

namespace media
{
struct TestMovie
{
    int frames = 16;
    int width = 64, height = 64;  // even for a directional movie
    int fps = 4;
    bool video = true;
    bool audio = false;
    bool directional = false;  // the band, its text and the moving bar
    bool bt709 = false;        // colours coded and tagged BT.709, as HD cameras and encoders write them (else BT.601)
    // Degrees clockwise (0, 90, 180, 270) a player turns the picture to show
    // it, in the track's display matrix as phones write a portrait movie; a
    // movie with one is written as QuickTime (.mov), which carries it.
    int rotation = 0;
    double toneHz = 1000;      // the sine of the sound track, amplitude 0.5
};
bool EncodeTestMovie(const std::string& path, const TestMovie& movie);
bool EncodeTestMovie(const std::string& path, int frames = 16, int size = 64, int fps = 4);
// The frame index (modulo 19) a decoded frame of the test movie shows, by
// its blue value (the same as its red and green).
int TestMovieFrameIndex(int blue);
// Where the directional movie's bar starts in frame `index`, in pixels
// from the left edge of a picture `width` pixels wide.
int TestMovieBarLeft(int index, int width);
}  // namespace media
