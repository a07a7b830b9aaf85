#pragma once
// The generators of the procedural-texture kit: each fills a w x h RGBA8
// image from its resolved parameters (formulas in PackageFormat.h).
// Pure: any thread. Internal to the kit.
#include <cstdint>

#include "Kits/Procedural/PackageFormat.h"
#include "Kits/Procedural/Procedural.h"

namespace ProceduralRender
{
struct GeneratorInputs
{
    float parameters[3][4] = {};
    uint32_t seed = 0;
    float time = 0;
    const SubstanceTextureInput* image = nullptr; // the Image generator's source; null: none
};

// A colour component in 0..1 as a byte: floor(c * 255 + 0.5f), clamped
// (NaN gives 0).
uint8_t UnitToByte(float c);

// Bytes per pixel of an image-input pixel format, 0 for codes not accepted.
int ImageBytesPerPixel(unsigned int pixelFormat);

// out: width x height RGBA8 pixels, rows tightly packed.
void RenderGenerator(ProceduralPackage::Generator generator, const GeneratorInputs& inputs, int width, int height,
                     uint8_t* out);
} // namespace ProceduralRender
