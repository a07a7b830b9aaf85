/*
 * Checks how ParseArchiveHeader sorts a byte range into three answers: header read, more bytes
 * needed, or invalid. Most tests let ArchiveBuilder produce a header, then cut or patch its bytes
 * and hand them to Parse. The line between the last two answers matters most: a header that is
 * merely cut off must ask for more, while one whose fields contradict each other must fail at
 * once.
 */
#include <gtest/gtest.h>

#include "Runtime/Archives/ArchiveHeader.h"
#include "Runtime/Archives/Tests/ArchiveBuilder.h"

namespace
{
    // The parser takes a begin and an end pointer, so a test can shorten the input without copying
    // it. The header is copied out whatever the result, so check for kArchiveHeaderRead before
    // relying on its fields.
    ArchiveHeaderResult Parse(const std::vector<uint8_t>& bytes, size_t length, ArchiveHeader* out = nullptr)
    {
        ArchiveHeader header;
        const ArchiveHeaderResult result = ParseArchiveHeader(header, bytes.data(), bytes.data() + length);
        if (out)
            *out = header;
        return result;
    }

    std::vector<uint8_t> HeaderBytes(const ArchiveBuilder& builder)
    {
        // The 1000 is the payload size to declare; from version 2 on it comes back as
        // completeFileSize, the header's own bytes plus 1000.
        return builder.Header(1000);
    }
}

TEST(ArchiveHeader, EveryPrefixShorterThanTheHeaderNeedsMoreBytes)
{
    for (uint32_t version : {1u, 2u, 3u})
    {
        ArchiveBuilder builder;
        builder.version = version;
        builder.levelEnds = std::vector<uint32_t>{10, 20};
        const std::vector<uint8_t> bytes = HeaderBytes(builder);
        for (size_t length = 0; length < bytes.size(); ++length)
            EXPECT_EQ(Parse(bytes, length), kArchiveHeaderNeedMore) << "version " << version << " length " << length;
        ArchiveHeader header;
        ASSERT_EQ(Parse(bytes, bytes.size(), &header), kArchiveHeaderRead);
        EXPECT_TRUE(header.read);
        EXPECT_TRUE(header.compressed);
        EXPECT_EQ(header.headerSize, bytes.size());
        ASSERT_EQ(header.levels.size(), 2u);
        EXPECT_EQ(header.levels[1].payloadEnd, 20u);
        EXPECT_EQ(header.completeFileSize, version >= 2 ? bytes.size() + 1000 : 0u);
    }
}

TEST(ArchiveHeader, SignatureLikeButLongerIsNotAnArchiveOnceItsTextEnds)
{
    // Nine characters with no terminating zero: the text could still go on, so no verdict is
    // possible until the zero arrives.
    std::vector<uint8_t> bytes = {'K', 'y', 'v', 'e', 'x', 'R', 'a', 'w', 'X'};
    EXPECT_EQ(Parse(bytes, bytes.size()), kArchiveHeaderNeedMore);
    bytes.push_back(0);
    EXPECT_EQ(Parse(bytes, bytes.size()), kArchiveHeaderInvalid);
    const std::vector<uint8_t> raw = {'K', 'y', 'v', 'e', 'x', 'R', 'a', 'w', 0};
    EXPECT_EQ(Parse(raw, raw.size()), kArchiveHeaderNeedMore);
}

TEST(ArchiveHeader, HeaderSizeBeyondTheBytesNeedsMoreEvenWithEveryField)
{
    ArchiveBuilder builder;
    builder.paddingAfterHeader = 100;
    const std::vector<uint8_t> bytes = HeaderBytes(builder);
    // Leaves out just the 100 padding bytes. The declared header size includes them, so having
    // every field is not enough.
    EXPECT_EQ(Parse(bytes, bytes.size() - 100), kArchiveHeaderNeedMore);
    EXPECT_EQ(Parse(bytes, bytes.size()), kArchiveHeaderRead);
}

TEST(ArchiveHeader, MoreLevelsNeededThanListedIsInvalid)
{
    ArchiveBuilder builder;
    builder.levelsNeeded = 3;
    builder.levelEnds = std::vector<uint32_t>{10, 20};
    const std::vector<uint8_t> bytes = HeaderBytes(builder);
    EXPECT_EQ(Parse(bytes, bytes.size()), kArchiveHeaderInvalid);
}

TEST(ArchiveHeader, StoredSignatureAndVersionFields)
{
    ArchiveBuilder builder;
    builder.compressed = false;
    builder.version = 1;
    ArchiveHeader header;
    const std::vector<uint8_t> bytes = HeaderBytes(builder);
    ASSERT_EQ(Parse(bytes, bytes.size(), &header), kArchiveHeaderRead);
    EXPECT_FALSE(header.compressed);
    EXPECT_EQ(header.firstText, "3.x.x");
    EXPECT_EQ(header.secondText, "5.2.1f1");
    EXPECT_EQ(header.completeFileSize, 0u);
}

// A hostile level count is refused before anything is allocated for it.
TEST(ArchiveHeader, LevelCountBeyondTheHeaderIsInvalid)
{
    ArchiveBuilder builder;
    std::vector<uint8_t> bytes = HeaderBytes(builder);
    ArchiveHeader header;
    ASSERT_EQ(Parse(bytes, bytes.size(), &header), kArchiveHeaderRead);
    // The level count sits right before the single level entry; patch it.
    const size_t countOffset = bytes.size() - 4 - 4 - 8 - 4;
    // After the count 16 bytes remain, and a level entry takes eight. Two entries would just fit,
    // so 3 is the smallest count that cannot.
    for (uint32_t count : {0xFFFFFFFFu, 0x10000000u, 3u})
    {
        // Header numbers are big-endian: a count of 3 is written as 0, 0, 0, 3.
        for (int i = 0; i < 4; ++i)
            bytes[countOffset + i] = uint8_t(count >> (24 - 8 * i));
        EXPECT_EQ(Parse(bytes, bytes.size()), kArchiveHeaderInvalid) << count;
    }
}

TEST(ArchiveHeader, HeaderSizeInsideTheFieldsIsInvalid)
{
    ArchiveBuilder builder;
    std::vector<uint8_t> bytes = HeaderBytes(builder);
    // header size is the u32 after the signature, version, two texts and extra value.
    const size_t sizeOffset = 9 + 4 + builder.firstText.size() + 1 + builder.secondText.size() + 1 + 4;
    // With the builder's default texts the size field starts at 9 + 4 + 6 + 8 + 4 = 31, so its
    // lowest byte becomes 39, which ends the header before its remaining fields.
    bytes[sizeOffset + 3] = uint8_t(sizeOffset + 8);
    EXPECT_EQ(Parse(bytes, bytes.size()), kArchiveHeaderInvalid);
}
