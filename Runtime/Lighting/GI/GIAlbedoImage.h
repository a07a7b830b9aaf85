#pragma once
// The CPU half of albedo and emission rendering: a rendered GI image (RGBA,
// 8 bits a channel, rows of `width` texels) gets its empty texels around the
// charts filled from their neighbours (dilation) and its resolution halved
// (downsampling) before it becomes a system's albedo or emission texels.
// Pure functions over caller buffers; nothing is allocated per texel.
#include <cstdint>

struct ChartIndexMap;

// One dilation pass from `source` into `destination` (both width x height x
// 4 bytes, distinct). A texel with alpha > 0 is copied. A texel with alpha 0
// takes the alpha-weighted mean colour and the mean alpha of the texels with
// alpha > 0 in its 3 x 3 neighbourhood (clipped to the image, itself
// included); with a chart map only neighbours of its own chart count. With
// no such neighbour the destination texel is left as it was.
// A chart map of another size than the image is read at the scaled place.
void DilateGIImage(const uint8_t* source, uint8_t* destination, int width, int height, const ChartIndexMap* charts);

// Halves width and height in place (integer division): each output texel is
// per channel the sum of its 2 x 2 input texels shifted right by 2.
void DownsampleGIImage(uint8_t* pixels, int& width, int& height);

// Copies `image` (width x height) to `out` as it is when postProcess is
// false; otherwise dilates it `dilatePasses` times, downsamples it
// `downsampleCount` times and writes the final texels to `out`, which holds
// the downsampled size.
void PostProcessGIImage(const uint8_t* image, int width, int height, uint8_t* out, int downsampleCount,
                        int dilatePasses, bool postProcess, const ChartIndexMap* charts);
