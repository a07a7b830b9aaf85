/*
 * Decodes PVRTC pixel by pixel. For each pixel the decoder finds the four blocks whose centres
 * surround it, interpolates their A and B colours to that position, and blends the two results by
 * a modulation weight. The unpacked quad is cached in the decoder, so neighbouring pixels reuse
 * it, and one instance must not be shared between threads. The wrapping by bit masks relies on
 * power-of-two sizes, which the entry point checks first.
 */
#include "Runtime/Image/PVRTCDecompressor.h"

#include <cstring>

#include "Runtime/Image/TextureFormat.h"

namespace
{
struct Rgba
{
    int c[4]; // R, G, B (5 bits) and A (4 bits)
};

// One block's colours and its modulation data, unpacked.
struct UnpackedBlock
{
    Rgba colorA;
    Rgba colorB;
    // In 2 bpp mode 1 only pixels with x + y even are stored; the others stay 0 and Weight derives
    // them from neighbours.
    uint8_t raw[4][8];   // modulation value 0..3 per pixel, row by row
    bool modeFlag;       // colour-data bit 0
    int interpolation;   // 2 bpp mode 1: 0 both axes, 1 horizontal, 2 vertical
};

// Weights are eighths of colour B: 0 is all A, 8 is all B.
constexpr int kWeightsMode0[4] = {0, 3, 5, 8};
constexpr int kWeightsPunchThrough[4] = {0, 4, 4, 8};

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

int Log2(int value)
{
    int log = 0;
    while ((1 << log) < value)
        ++log;
    return log;
}

// Repeats the top bits in the new low bits so that full scale stays full scale: 15 becomes 31, and
// 8 becomes 17.
int Widen4To5(int v) { return v << 1 | v >> 3; }
int Widen3To5(int v) { return v << 2 | v >> 1; }

// Bit 15 selects the opaque layout. Colour A has one bit less of blue than colour B, because its
// bit 0 holds the block's mode flag.
Rgba UnpackColor(uint32_t bits, bool isColorA)
{
    if (bits & 0x8000)
    {
        const int b = isColorA ? Widen4To5((bits >> 1) & 0xF) : int(bits & 0x1F);
        return {{int((bits >> 10) & 0x1F), int((bits >> 5) & 0x1F), b, 15}};
    }
    const int b = isColorA ? Widen3To5((bits >> 1) & 0x7) : Widen4To5(bits & 0xF);
    // Three alpha bits are doubled, so this layout reaches 14 at most, which expands to 238; only
    // the opaque layout gives 15.
    return {{Widen4To5((bits >> 8) & 0xF), Widen4To5((bits >> 4) & 0xF), b, int((bits >> 12) & 7) << 1}};
}

UnpackedBlock UnpackBlock(uint64_t word, bool twoBpp)
{
    UnpackedBlock block{};
    uint32_t modulation = uint32_t(word);
    const uint32_t color = uint32_t(word >> 32);
    block.colorA = UnpackColor(color & 0xFFFE, true);
    block.colorB = UnpackColor(color >> 16, false);
    block.modeFlag = (color & 1) != 0;
    if (!twoBpp)
    {
        for (int i = 0; i < 16; ++i)
            block.raw[i / 4][i % 4] = uint8_t((modulation >> (2 * i)) & 3);
        return block;
    }
    if (!block.modeFlag)
    {
        // One bit per pixel, stored as 0 or 3 so that the shared table yields all A or all B.
        for (int i = 0; i < 32; ++i)
            block.raw[i / 8][i % 8] = (modulation >> i) & 1 ? 3 : 0;
        return block;
    }
    // Bit 0 is a flag here: set means averaging along one axis, which bit 20 picks. When it is
    // clear, bit 20 is ordinary data.
    if (modulation & 1)
    {
        block.interpolation = (modulation & (1u << 20)) ? 2 : 1;
        // The flag displaced the low bit of a stored value, so that value's high bit is copied
        // into it. Line bit 0 gets the same repair below.
        modulation = (modulation & ~(1u << 20)) | ((modulation >> 1) & (1u << 20));
    }
    modulation = (modulation & ~1u) | ((modulation >> 1) & 1);
    int stored = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            if (((x ^ y) & 1) == 0)
            {
                block.raw[y][x] = uint8_t((modulation >> (2 * stored)) & 3);
                ++stored;
            }
    return block;
}

class PVRTCDecoder
{
public:
    PVRTCDecoder(int format, int width, int height, const uint8_t* source)
        : m_TwoBpp(format == kTexFormatPVRTC_RGB_2BPP || format == kTexFormatPVRTC_RGBA_2BPP), m_Width(width),
          m_Height(height), m_Source(source)
    {
        m_BlockWidth = m_TwoBpp ? 8 : 4;
        // At least two blocks each way, as the source layout requires even for tiny images.
        m_BlocksX = width / m_BlockWidth > 2 ? width / m_BlockWidth : 2;
        m_BlocksY = height / 4 > 2 ? height / 4 : 2;
    }

    void DecodePixel(int x, int y, uint8_t* out)
    {
        // Shifting by half a block finds the block whose centre lies up and left; the mask wraps
        // at the edge. At 4 bpp and width 16, x = 0 gives 14 / 4 = block 3, and bx1 wraps to 0.
        const int bx0 = ((x - m_BlockWidth / 2) & (m_Width - 1)) / m_BlockWidth;
        const int by0 = ((y - 2) & (m_Height - 1)) / 4;
        const int bx1 = (bx0 + 1) & (m_BlocksX - 1);
        const int by1 = (by0 + 1) & (m_BlocksY - 1);
        LoadQuad(bx0, by0, bx1, by1);

        // Position inside the quad, counted from the first block's corner: y & 3 of 2, 3, 0, 1
        // becomes v = 2, 3, 4, 5, so dv runs from 0 to 3.
        const int v = (y & 3) | ((~y & 2) << 1);
        const int u = m_TwoBpp ? (x & 7) | ((~x & 4) << 1) : (x & 3) | ((~x & 2) << 1);
        const int du = u - m_BlockWidth / 2;
        const int dv = v - 2;
        const int scale = m_TwoBpp ? 8 : 4;
        Rgba a = Interpolate(&UnpackedBlock::colorA, du, dv, scale);
        Rgba b = Interpolate(&UnpackedBlock::colorB, du, dv, scale);

        bool punchThrough = false;
        const int weight = Weight(u, v, punchThrough);
        // With a = 100, b = 200 and weight 3 this is (300 + 800) >> 3 = 137.
        for (int c = 0; c < 4; ++c)
            out[c] = uint8_t(((b.c[c] - a.c[c]) * weight + a.c[c] * 8) >> 3);
        if (punchThrough)
            out[3] = 0;
    }

private:
    // Blocks lie in Morton order with y in the even bits. On 8 x 4 blocks, the low two bits of bx
    // = 5 and by = 2 interleave to 6; the spare bit of bx selects the second 4 x 4 square, giving
    // index 6 + 16 = 22.
    uint64_t Word(int bx, int by) const
    {
        const int minLog = Log2(m_BlocksX < m_BlocksY ? m_BlocksX : m_BlocksY);
        uint32_t twiddled = 0;
        for (int i = 0; i < minLog; ++i)
            twiddled |= uint32_t((by >> i) & 1) << (2 * i) | uint32_t((bx >> i) & 1) << (2 * i + 1);
        const uint32_t rest = uint32_t(m_BlocksX > m_BlocksY ? bx : by) >> minLog;
        const size_t index = twiddled + (size_t(rest) << (2 * minLog));
        uint64_t word;
        std::memcpy(&word, m_Source + index * 8, 8);
        return word;
    }

    void LoadQuad(int bx0, int by0, int bx1, int by1)
    {
        const int key[4] = {bx0, by0, bx1, by1};
        if (m_Loaded && std::memcmp(key, m_Key, sizeof(key)) == 0)
            return;
        std::memcpy(m_Key, key, sizeof(key));
        m_Loaded = true;
        m_Quad[0] = UnpackBlock(Word(bx0, by0), m_TwoBpp); // P
        m_Quad[1] = UnpackBlock(Word(bx1, by0), m_TwoBpp); // Q
        m_Quad[2] = UnpackBlock(Word(bx0, by1), m_TwoBpp); // R
        m_Quad[3] = UnpackBlock(Word(bx1, by1), m_TwoBpp); // S
    }

    Rgba Interpolate(Rgba UnpackedBlock::*color, int du, int dv, int scale) const
    {
        Rgba out{};
        for (int c = 0; c < 4; ++c)
        {
            const int p = (m_Quad[0].*color).c[c], q = (m_Quad[1].*color).c[c];
            const int r = (m_Quad[2].*color).c[c], s = (m_Quad[3].*color).c[c];
            const int top = p * scale + du * (q - p);
            const int bottom = r * scale + du * (s - r);
            // The sum is 16 times the colour at 4 bpp and 32 times at 2 bpp. The shifts below
            // bring it to 8 bits: 31 * 16 >> 1 = 248, and adding 248 >> 5 gives 255.
            int value = top * 4 + dv * (bottom - top);
            if (c < 3)
                value = m_TwoBpp ? value >> 2 : value >> 1;
            else if (m_TwoBpp)
                value >>= 1;
            value += c < 3 ? value >> 5 : value >> 4;
            out.c[c] = value;
        }
        return out;
    }

    // The block of the 2 x 2 quad a grid position (u across, v down) lies in.
    const UnpackedBlock& BlockAt(int u, int v) const
    {
        return m_Quad[(u >= m_BlockWidth ? 1 : 0) + (v >= 4 ? 2 : 0)];
    }

    int RawAt(int u, int v) const
    {
        return BlockAt(u, v).raw[v & 3][u & (m_BlockWidth - 1)];
    }

    int Weight(int u, int v, bool& punchThrough) const
    {
        const UnpackedBlock& block = BlockAt(u, v);
        const int raw = RawAt(u, v);
        if (!m_TwoBpp)
        {
            if (!block.modeFlag)
                return kWeightsMode0[raw];
            // Values 1 and 2 blend equally; 2 additionally clears alpha.
            punchThrough = raw == 2;
            return kWeightsPunchThrough[raw];
        }
        // Odd positions were not stored and are averaged. Their direct neighbours have even parity
        // and stay inside the quad, since u is 4 to 11 and v is 2 to 5.
        if (!block.modeFlag || ((u ^ v) & 1) == 0)
            return kWeightsMode0[raw];
        const int up = kWeightsMode0[RawAt(u, v - 1)], down = kWeightsMode0[RawAt(u, v + 1)];
        const int left = kWeightsMode0[RawAt(u - 1, v)], right = kWeightsMode0[RawAt(u + 1, v)];
        switch (block.interpolation)
        {
        case 1: return (left + right + 1) / 2;
        case 2: return (up + down + 1) / 2;
        default: return (up + down + left + right + 2) / 4;
        }
    }

    bool m_TwoBpp;
    int m_Width;
    int m_Height;
    const uint8_t* m_Source;
    int m_BlockWidth = 4;
    int m_BlocksX = 2;
    int m_BlocksY = 2;
    bool m_Loaded = false;
    int m_Key[4] = {};
    UnpackedBlock m_Quad[4] = {};
};
} // namespace

bool DecompressPVRTC(int format, int width, int height, const uint8_t* source, int destinationPitchInPixels,
                     uint8_t* destination)
{
    if (!IsPVRTCTextureFormat(format) || !IsPowerOfTwo(width) || !IsPowerOfTwo(height))
        return false;
    PVRTCDecoder decoder(format, width, height, source);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            decoder.DecodePixel(x, y, destination + (int64_t(y) * destinationPitchInPixels + x) * 4);
    return true;
}
