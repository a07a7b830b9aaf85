#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Foundation/Strings/AsciiCase.h"
#include "Runtime/Foundation/Strings/SharedStringRecord.h"

TEST(AsciiCase, LowersOnlyAsciiCapitals)
{
    EXPECT_EQ(ToLower("Main Camera_Z@["), "main camera_z@[");
    EXPECT_EQ(ToLower("\xC3\x84Ä"), "\xC3\x84Ä"); // UTF-8 bytes pass through
    EXPECT_EQ(ToLower(""), "");
}

TEST(AsciiCase, RaisesOnlyAsciiSmallLetters)
{
    EXPECT_EQ(ToUpper("content-length`{"), "CONTENT-LENGTH`{");
    EXPECT_EQ(ToUpper("\xC3\xA4\xC3\xA4"), "\xC3\xA4\xC3\xA4"); // UTF-8 bytes pass through
}

// Each thread drops one of the references at the same moment; the record is
// freed by exactly one of them (a double free trips the allocator or ASan).
TEST(SharedStringRecord, ConcurrentReleasesFreeOnce)
{
    for (int round = 0; round < 200; ++round)
    {
        SharedStringRecord* record = NewSharedString("upload", kMemString);
        RetainSharedString(*record);
        std::thread other([record] { ReleaseSharedString(record); });
        ReleaseSharedString(record);
        other.join();
    }
    SharedStringRecord* kept = NewSharedString("kept", kMemString);
    RetainSharedString(*kept);
    ReleaseSharedString(kept);
    EXPECT_EQ(kept->text, "kept");
    EXPECT_EQ(kept->references.load(), 1);
    ReleaseSharedString(kept);
}
