#pragma once
// Seed inputs of the image fuzz target (layout in Fuzz/ImageFuzz.cpp):
// each pair of its 32 formats, the mode cycling with the pair, and one of
// four size shapes (0, 1, odd, a wide row), followed by a few pixel bytes.
#include <cstdint>
#include <vector>

inline std::vector<std::vector<uint8_t>> MakeImageFuzzSeeds()
{
    const uint8_t kSizes[4][4] = {{0, 3, 2, 2}, {1, 1, 3, 5}, {7, 5, 3, 9}, {0x85, 1, 3, 2}};
    std::vector<std::vector<uint8_t>> seeds;
    for (int source = 0; source < 32; ++source)
        for (int destination = 0; destination < 32; ++destination)
        {
            const uint8_t* s = kSizes[(source * 3 + destination) % 4];
            const uint8_t mode = uint8_t((source + destination) % 4 | ((source * destination) % 8) << 2);
            seeds.push_back({uint8_t(source), uint8_t(destination), mode, s[0], s[1], s[2], s[3], 0xFE, 1, 0x10,
                             0x80, 0xFF, 0x3C, 0x00, 0x7B, 0xC4, 0xF8});
        }
    return seeds;
}
