#pragma once
// The kit's C entry points for its managed layer (Kits/Barcode/Managed),
// which reaches them by P/Invoke into the process that links the kit: the
// player exports them.
//
// Thread rule: any thread, several at once (nothing is shared between
// calls); the app's scanner decodes on a worker thread. The caller owns
// every buffer; nothing is kept after a call returns.

#include <stdint.h>

extern "C"
{
// What a decode answers besides the length of a text that was read.
enum KyvexBarcodeStatus
{
    kKyvexBarcodeNoCode = -1,         // the image holds no code the decoder could read
    kKyvexBarcodeBadImage = -2,       // no pixels, a size below 1, or a byte count that is not the size's
    kKyvexBarcodeBadLayout = -3,      // a bitmap layout the kit does not read
    kKyvexBarcodeBadBuffer = -4,      // a negative capacity, or no text buffer for a positive one
    kKyvexBarcodeDecoderFailed = -5,  // the decoder itself gave up (an internal error)
};

// Looks for one barcode of any symbology anywhere in an image of width x
// height pixels in the given layout (barcode::BitmapFormat), rows top to
// bottom (see FrameDecoder.h for how it searches).
// When one is read: its symbology (barcode::Format) goes to *format and its
// text, UTF-8 without a terminator, to text (at most capacity bytes; the
// rest is cut), and the text's whole length in bytes is returned, so a
// caller whose buffer was too small can tell. Otherwise a negative
// KyvexBarcodeStatus, with *format 0.
int32_t KyvexBarcodeDecode(const uint8_t* pixels, int32_t byteCount, int32_t width, int32_t height,
                           int32_t bitmapFormat, int32_t* format, uint8_t* text, int32_t capacity);
}
