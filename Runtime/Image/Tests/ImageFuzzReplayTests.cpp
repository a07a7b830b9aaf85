// Replays the image fuzz target over its seed inputs: every source and
// destination format of the target paired, each mode, and sizes 0, 1, odd
// and wide. The fuzz run (scripts/ci/image.sh) starts from the same seeds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Image/Tests/ImageFuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(ImageFuzz, SeedsRunClean)
{
    ConsoleCapture quiet; // refused pairs log by design
    for (const std::vector<uint8_t>& seed : MakeImageFuzzSeeds())
        EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
}
