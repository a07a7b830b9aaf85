#pragma once
// PNG and JPEG file bytes into a Texture2D's CPU image: the decoder is
// chosen by the first byte (0x89 PNG as ARGB32, 0xFF JPEG as RGB24), the
// texture is sized to the picture unless it already has that size and
// format, and the file's top row lands in the texture's last row. Data that
// does not decode loads an 8 x 8 RGB24 placeholder picture instead and the
// result is false, so callers can tell a picture from a failed download; a
// JPEG cut short or with corrupt coded data keeps what decoded of it, and
// the result is false too, as it is not the whole picture.
//
// Threading: the thread that owns the texture (main thread for scripts).
#include <cstdint>
#include <string>

class Texture2D;

// The decode itself, without the placeholder, for a caller that reports
// what is wrong with a file (the data builder): false for data that is
// neither PNG nor JPEG or does not decode. `problem` receives the fault
// found (ImageDecoder::GetProblem), also on success: a JPEG cut short or
// holding corrupt data decodes as far as it goes. Empty for a sound file.
bool DecodeImageIntoTexture(Texture2D& texture, const void* bytes, uint32_t size, std::string& problem);

bool LoadImageIntoTexture(Texture2D& texture, const void* bytes, uint32_t size, bool makeNonReadable);
// LoadImageIntoTexture, then the mips of the picture, or of the placeholder
// that shows in its place, are rebuilt and uploaded.
bool LoadImageIntoTextureAndUpload(Texture2D& texture, const void* bytes, uint32_t size, bool makeNonReadable);
