#pragma once
// The procedural-texture kit's package format, as a C++ model with a writer
// and a reader: how tools (kyvex-databuilder, tests, samples) author the
// packages that substanceLinkerHandlePushAssemblyMemory takes.
//
// A package holds prototypes (graphs). A prototype has inputs and outputs,
// each tagged with a UID that is unique within the package and not 0. Every
// output is one generator over three parameters of four floats; a parameter
// is a constant or is bound to an input of the same prototype (int values
// are converted to float, missing components are 0).
//
// Pixel (x, y) of a w x h output samples at u = (x + 0.5f) / w,
// v = (y + 0.5f) / h (floats); a colour component c becomes the byte
// floor(clamp(c, 0, 1) * 255 + 0.5f). Generators and their parameters:
// - Solid: p0 colour.
// - LinearGradient: p0 colour at the start, p1 colour at the end, p2 (x0,
//   y0, x1, y1) start and end in u, v units. t = clamp(((u - x0) * dx +
//   (v - y0) * dy) / (dx * dx + dy * dy), 0, 1), dx = x1 - x0, dy = y1 - y0
//   (t = 0 when both are 0); colour p0 + (p1 - p0) * t.
// - Checker: p0 and p1 the two colours, p2 (cells across, cells down).
//   Cell (x * across / w, y * down / h) in integers; an even cell sum is
//   p0, odd p1. (A cell count is int(value) clamped to 1..2^20, NaN 1.)
// - ValueNoise: p0 and p1 the colours, p2 (cell count n, speed).
//   px = fmod(u * n + time * speed, n) (0 when not finite), py = v * n;
//   lattice value L(i, j) = (Mix(seed ^ Mix(i ^ Mix(j + 0x9E3779B9))) >> 8) / 16777216.f with i, j
//   taken modulo n (the noise tiles); Mix is the integer hash below. With
//   ix = floor(px), fx = px - ix, sx = fx * fx * (3 - 2 * fx) (likewise y):
//   value = lerp(lerp(L(ix, iy), L(ix + 1, iy), sx), lerp(L(ix, iy + 1),
//   L(ix + 1, iy + 1), sx), sy); colour p0 + (p1 - p0) * value. seed is the
//   prototype's "$randomseed" (int, 0 without one), time its "$time"
//   (float, 0 without one).
// - Image: p0 bound to an image input (the only parameter that may be).
//   Nearest sample of the w_i x h_i image: ((2x + 1) * w_i / (2w),
//   (2y + 1) * h_i / (2h)) in integers; no image gives transparent black.
// Output size: 1 << "$outputsize" (two ints, log2 width and height, each
// clamped to 0-12) of the prototype; 256 x 256 without that input.
//
// Byte layout (little endian): "KYPK", uint32 version 1, uint32 prototype
// count, then per prototype: name, uint32 input count, inputs {uint32 uid,
// uint32 type, name, four 32-bit default words}, uint32 output count,
// outputs {uint32 uid, name, uint32 generator, three parameters {uint32
// input uid, four floats}}. A name is a uint32 byte count and the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ProceduralPackage
{
enum class Generator : uint32_t
{
    Solid = 1,
    LinearGradient = 2,
    Checker = 3,
    ValueNoise = 4,
    Image = 5,
};

// The noise hash: 32-bit integer finaliser.
constexpr uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Four 32-bit words read as floats or ints after the input's type.
struct Value
{
    uint32_t bits[4] = {};

    static Value Floats(float x, float y = 0, float z = 0, float w = 0);
    static Value Ints(int32_t x, int32_t y = 0, int32_t z = 0, int32_t w = 0);
    float Float(int i) const;
    int32_t Int(int i) const;
};

struct Input
{
    uint32_t uid = 0;
    uint32_t type = 0; // a SubstanceInputType
    std::string name;
    Value defaultValue; // ignored for images
};

struct Parameter
{
    uint32_t inputUid = 0; // 0: the constant
    float constant[4] = {};
};

struct Output
{
    uint32_t uid = 0;
    std::string name;
    Generator generator = Generator::Solid;
    Parameter parameters[3];
};

struct Prototype
{
    std::string name;
    std::vector<Input> inputs;
    std::vector<Output> outputs;
};

struct Package
{
    std::vector<Prototype> prototypes;
};

// Parameter helpers for authoring.
Parameter Constant(float x, float y = 0, float z = 0, float w = 0);
Parameter Bound(uint32_t inputUid);

// Writes the package as it is (also invalid ones, for tests of the reader).
std::vector<uint8_t> WritePackage(const Package& package);
// False when the bytes are malformed or the package is invalid: a UID of 0
// or repeated, an unknown input type or generator, a parameter bound to no
// input of its prototype, an image input bound anywhere but an Image
// generator's p0 (or that p0 not bound to an image), or "$outputsize",
// "$randomseed", "$time" not of types Integer2, Integer, Float.
bool ReadPackage(const void* bytes, size_t size, Package& package);
} // namespace ProceduralPackage
