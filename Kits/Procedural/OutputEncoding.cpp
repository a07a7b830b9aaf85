#include "Kits/Procedural/OutputEncoding.h"

#include "Kits/Procedural/Generators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ProceduralRender
{
namespace
{
int LevelSize(int size, int level)
{
    return std::max(size >> level, 1);
}

int Log2(int value)
{
    int log = 0;
    while ((1 << log) < value)
        ++log;
    return log;
}

// What a PVRTC decoder shows for a colour code of a block whose neighbours
// carry the same colour: 5-bit channels, 4-bit alpha.
int ShownChannel(int fiveBits)
{
    return fiveBits * 8 + ((fiveBits * 8) >> 5);
}
int ShownAlpha(int fourBits)
{
    return fourBits * 17;
}
int Widen(int value, int bits)
{
    return bits == 5 ? value : bits == 4 ? (value << 1 | value >> 3) : (value << 2 | value >> 1);
}

// The code of `bits` bits whose shown value is nearest to `target`.
int NearestCode(int target, int bits)
{
    int best = 0;
    for (int code = 1; code < (1 << bits); ++code)
        if (std::abs(ShownChannel(Widen(code, bits)) - target) < std::abs(ShownChannel(Widen(best, bits)) - target))
            best = code;
    return best;
}

int NearestAlpha3(int target)
{
    int best = 0;
    for (int code = 1; code < 8; ++code)
        if (std::abs(ShownAlpha(code << 1) - target) < std::abs(ShownAlpha(best << 1) - target))
            best = code;
    return best;
}

// Colour data (high word) of a block showing `colour`: colour B holds it
// (five bits per channel when opaque; alpha in three bits and four per
// channel when translucent, whichever shows closer) and every pixel's
// modulation picks B alone. Colour A repeats it as closely as it can.
uint32_t BlockColourWord(const int colour[4])
{
    const int r5 = NearestCode(colour[0], 5), g5 = NearestCode(colour[1], 5), b5 = NearestCode(colour[2], 5);
    const int r4 = NearestCode(colour[0], 4), g4 = NearestCode(colour[1], 4), b4 = NearestCode(colour[2], 4);
    const int a3 = NearestAlpha3(colour[3]);
    auto error = [&](int r, int g, int b, int a) {
        const int d[4] = {r - colour[0], g - colour[1], b - colour[2], a - colour[3]};
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3];
    };
    const int opaqueError = error(ShownChannel(r5), ShownChannel(g5), ShownChannel(b5), 255);
    const int translucentError = error(ShownChannel(Widen(r4, 4)), ShownChannel(Widen(g4, 4)),
                                       ShownChannel(Widen(b4, 4)), ShownAlpha(a3 << 1));
    uint32_t a, b;
    if (opaqueError <= translucentError)
    {
        b = 0x8000u | uint32_t(r5) << 10 | uint32_t(g5) << 5 | uint32_t(b5);
        a = 0x8000u | uint32_t(r5) << 10 | uint32_t(g5) << 5 | uint32_t(NearestCode(colour[2], 4)) << 1;
    }
    else
    {
        b = uint32_t(a3) << 12 | uint32_t(r4) << 8 | uint32_t(g4) << 4 | uint32_t(b4);
        a = uint32_t(a3) << 12 | uint32_t(r4) << 8 | uint32_t(g4) << 4 | uint32_t(NearestCode(colour[2], 3)) << 1;
    }
    return b << 16 | a; // bit 0 (mode) 0
}

// Modulation data: value 3 (weight 1, colour B) for all 16 pixels.
constexpr uint32_t kAllColourB = 0xFFFFFFFFu;

// Mean colour of the block's pixels inside the level; a block wholly
// outside (levels under 8 x 8 are stored as 8 x 8) repeats the nearest pixel.
void BlockMean(const uint8_t* level, int width, int height, int bx, int by, int mean[4])
{
    const int x0 = std::min(bx * 4, width - 1), y0 = std::min(by * 4, height - 1);
    const int x1 = std::max(std::min(bx * 4 + 4, width), x0 + 1), y1 = std::max(std::min(by * 4 + 4, height), y0 + 1);
    const int count = (x1 - x0) * (y1 - y0);
    for (int c = 0; c < 4; ++c)
    {
        int sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += level[(size_t(y) * width + x) * 4 + c];
        mean[c] = (sum + count / 2) / count;
    }
}

// Block order of PVRTC: x and y bits interleaved (y lowest) over the
// smaller dimension, the larger dimension's remaining bits above.
size_t MortonIndex(int bx, int by, int blocksX, int blocksY)
{
    const int minLog = Log2(std::min(blocksX, blocksY));
    size_t index = 0;
    for (int i = 0; i < minLog; ++i)
        index |= size_t((by >> i) & 1) << (2 * i) | size_t((bx >> i) & 1) << (2 * i + 1);
    const size_t rest = size_t(blocksX > blocksY ? bx : by) >> minLog;
    return index + (rest << (2 * minLog));
}

void EncodePvrtcLevel(const uint8_t* level, int width, int height, uint8_t* out)
{
    const int blocksX = std::max(width, 8) / 4, blocksY = std::max(height, 8) / 4;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            int mean[4];
            BlockMean(level, width, height, bx, by, mean);
            const uint64_t word = uint64_t(BlockColourWord(mean)) << 32 | kAllColourB;
            std::memcpy(out + MortonIndex(bx, by, blocksX, blocksY) * 8, &word, 8);
        }
}
} // namespace

int FullChainLength(int width, int height)
{
    int levels = 1;
    for (int largest = std::max(width, height); largest > 1; largest >>= 1)
        ++levels;
    return levels;
}

size_t RgbaChainBytes(int width, int height, int levels)
{
    size_t bytes = 0;
    for (int level = 0; level < levels; ++level)
        bytes += size_t(LevelSize(width, level)) * LevelSize(height, level) * 4;
    return bytes;
}

size_t PvrtcChainBytes(int width, int height, int levels)
{
    size_t bytes = 0;
    for (int level = 0; level < levels; ++level)
        bytes += size_t(std::max(LevelSize(width, level), 8)) * std::max(LevelSize(height, level), 8) / 2;
    return bytes;
}

void ShuffleChannels(const uint8_t* const sources[4], const ProceduralLink::LinkedChannel channels[4], bool useLevels,
                     size_t pixelCount, uint8_t* out)
{
    for (int c = 0; c < 4; ++c)
    {
        const ProceduralLink::LinkedChannel& entry = channels[c];
        const float low = entry.levelLow, range = entry.levelHigh - entry.levelLow;
        for (size_t i = 0; i < pixelCount; ++i)
        {
            const uint8_t value = sources[c][i * 4 + entry.channel];
            if (!useLevels)
            {
                out[i * 4 + c] = value;
                continue;
            }
            out[i * 4 + c] = UnitToByte(low + value / 255.0f * range);
        }
    }
}

void BuildMipChain(uint8_t* chain, int width, int height, int levels)
{
    uint8_t* source = chain;
    for (int level = 1; level < levels; ++level)
    {
        const int sw = LevelSize(width, level - 1), sh = LevelSize(height, level - 1);
        const int w = LevelSize(width, level), h = LevelSize(height, level);
        uint8_t* target = source + size_t(sw) * sh * 4;
        const int stepX = sw > 1 ? 1 : 0, stepY = sh > 1 ? 1 : 0;
        const int count = (stepX + 1) * (stepY + 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    int sum = 0;
                    for (int dy = 0; dy <= stepY; ++dy)
                        for (int dx = 0; dx <= stepX; ++dx)
                            sum += source[((size_t(2 * y + dy) * sw) + 2 * x + dx) * 4 + c];
                    target[(size_t(y) * w + x) * 4 + c] = uint8_t((sum + count / 2) / count);
                }
        source = target;
    }
}

void EncodePvrtcChain(const uint8_t* chain, int width, int height, int levels, uint8_t* out)
{
    for (int level = 0; level < levels; ++level)
    {
        const int w = LevelSize(width, level), h = LevelSize(height, level);
        EncodePvrtcLevel(chain, w, h, out);
        chain += size_t(w) * h * 4;
        out += size_t(std::max(w, 8)) * std::max(h, 8) / 2;
    }
}
} // namespace ProceduralRender
