/*
 * Tests the directory at the start of an archive's payload: how its entries are read, which ones
 * are refused, and how the memory folder for the files is named. ParseArchiveDirectory takes the
 * bytes at hand in one call, while ArchiveDirectoryReader keeps its place between calls and takes
 * only the new bytes. Both fill the stream's entries and error text and answer read, incomplete or
 * invalid. An incomplete directory also leaves an error text, which the caller clears if more
 * bytes are to come.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "Runtime/Archives/ArchiveDirectoryReader.h"
#include "Runtime/Archives/ArchiveLimits.h"
#include "Runtime/Archives/CompressedFileStream.h"
#include "Runtime/Archives/FileStream.h"
#include "Runtime/Archives/Tests/ArchiveBuilder.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
    // Adds nothing to its base; the tests use it as a plain holder for entries and errorText and
    // feed it no compressed data.
    class DirectoryProbe : public CompressedFileStreamMemory
    {
    };

    // payloadSize is the size the archive claims, separate from the bytes at hand, so a test can
    // set the bounds for entries without building a payload that large.
    ArchiveDirectoryResult ParseDirectory(FileStream& stream, const std::vector<ArchiveBuilderFile>& files,
                                          uint64_t payloadSize = 1 << 20)
    {
        ArchiveBuilder builder;
        builder.files = files;
        const std::vector<uint8_t> payload = builder.Payload();
        return ParseArchiveDirectory(stream, payload.data(), payload.size(), payloadSize);
    }

    class ArchiveDirectoryTest : public FilesTest
    {
    };

    // Hands the payload to one reader in pieces of `piece` bytes, clearing
    // the incomplete directory's text after each as the writers do; answers
    // the result after the last piece and how many bytes were given.
    ArchiveDirectoryResult ReadInPieces(FileStream& stream, const std::vector<uint8_t>& payload, size_t piece,
                                        size_t* given = nullptr)
    {
        // One reader must serve all pieces: each call passes only new bytes, so a fresh reader
        // would take the middle of the directory for its start.
        ArchiveDirectoryReader reader;
        ArchiveDirectoryResult result = kArchiveDirectoryIncomplete;
        size_t offset = 0;
        while (result == kArchiveDirectoryIncomplete && offset < payload.size())
        {
            const size_t length = std::min(piece, payload.size() - offset);
            // The total size stays that of the whole payload, as entries are checked against it
            // long before their contents arrive.
            result = reader.Read(stream, payload.data() + offset, length, payload.size());
            if (result == kArchiveDirectoryIncomplete)
                stream.ClearError();
            offset += length;
        }
        if (given)
            *given = offset;
        return result;
    }

    // The single byte is the index modulo 256, so f256 holds 0 again.
    std::vector<ArchiveBuilderFile> OneByteFiles(size_t count)
    {
        std::vector<ArchiveBuilderFile> files;
        for (size_t i = 0; i < count; ++i)
            files.push_back({"f" + std::to_string(i), {uint8_t(i)}});
        return files;
    }
}

TEST_F(ArchiveDirectoryTest, NamesAreNormalisedAsRelativePaths)
{
    DirectoryProbe stream;
    // Empty and single-dot parts vanish, a backslash separates like a slash, and a leading ".." is
    // dropped instead of climbing out of the folder.
    ASSERT_EQ(ParseDirectory(stream, {{"./a//b\\c", {1, 2, 3}}, {"../up", {4}}}), kArchiveDirectoryRead);
    ASSERT_EQ(stream.entries.size(), 2u);
    EXPECT_EQ(stream.entries[0].name, "a/b/c");
    EXPECT_EQ(stream.entries[0].end - stream.entries[0].start, 3u);
    EXPECT_EQ(stream.entries[1].name, "up");
    // Parsing only names and bounds the entries; their location is still empty at this point.
    EXPECT_TRUE(stream.entries[0].location.empty());
}

TEST_F(ArchiveDirectoryTest, EveryShorterPrefixIsIncompleteNotAnError)
{
    ArchiveBuilder builder;
    builder.files = {{"one", {1}}, {"two", {2, 2}}};
    const std::vector<uint8_t> payload = builder.Payload();
    // The files hold 1 + 2 = 3 bytes, and these follow the directory directly.
    const size_t directoryEnd = payload.size() - 3;
    for (size_t length = 0; length < directoryEnd; ++length)
    {
        DirectoryProbe stream;
        EXPECT_EQ(ParseArchiveDirectory(stream, payload.data(), length, payload.size()), kArchiveDirectoryIncomplete);
        // The text is set even though the bytes may just be late, so the result and not the text
        // tells whether the archive is bad.
        EXPECT_EQ(stream.errorText, "Invalid Kyvex Web File (Can't read Directory).");
    }
    DirectoryProbe stream;
    EXPECT_EQ(ParseArchiveDirectory(stream, payload.data(), directoryEnd, payload.size()), kArchiveDirectoryRead);
}

TEST_F(ArchiveDirectoryTest, HostileDirectoriesAreRefusedWithAText)
{
    struct Case
    {
        const char* what;
        std::vector<ArchiveBuilderFile> files;
        uint64_t payloadSize;
        const char* text;
    };
    // Names are judged after normalising: "./a" repeats "a", and "x/../__info" comes down to
    // __info, which like __lock is a name the disk cache uses in its item folders. For "big",
    // start plus 0xFFFFFFFF kept in 32 bits would wrap to just below the start and seem to fit.
    // "early" starts at byte 2, within the four-byte entry count. The list of 4097 files is one
    // over the limit.
    const std::vector<Case> cases = {
        {"empty name", {{"", {1}}}, 100, "Bad entry name ''"},
        {"dot only", {{"./.", {1}}}, 100, "Bad entry name './.'"},
        {"info file", {{"x/../__info", {1}}}, 100, "Bad entry name 'x/../__info'"},
        {"lock file", {{"__lock", {1}}}, 100, "Bad entry name '__lock'"},
        {"dot dot prefix", {{"..hidden", {1}}}, 100, "Bad entry name '..hidden'"},
        {"repeated", {{"a", {1}}, {"./a", {2}}}, 100, "Entry 'a' appears twice"},
        {"past the payload", {{"big", {1}, std::nullopt, 0xFFFFFFFFu}}, 1 << 20, "Entry 'big' lies outside"},
        {"inside the directory", {{"early", {1}, 2u}}, 100, "Entry 'early' lies outside"},
        {"overlapping", {{"a", {1, 1, 1}}, {"b", {2}, 17u}}, 100, "Entry 'b' lies outside"},
        {"more files than the limit", OneByteFiles(4097), 1 << 20, "Directory of 4097 entries exceeds the limit of 4096"},
        {"endless name", {{std::string(5000, 'n'), {1}}}, 1 << 20, "Entry name longer than 4096 bytes"},
    };
    for (const Case& c : cases)
    {
        DirectoryProbe stream;
        EXPECT_EQ(ParseDirectory(stream, c.files, c.payloadSize), kArchiveDirectoryInvalid) << c.what;
        // Searches for a part only, because the full error text has more around it.
        EXPECT_NE(stream.errorText.find(c.text), std::string::npos) << c.what << ": " << stream.errorText;
    }
}

TEST_F(ArchiveDirectoryTest, FileCountBeyondThePayloadIsRefusedAtOnce)
{
    DirectoryProbe stream;
    // Read as big-endian this is a count of 268,435,456 entries, far more than 1 MiB can hold. The
    // answer must be invalid and not incomplete, or the caller would go on waiting for them.
    const std::vector<uint8_t> bytes = {0x10, 0, 0, 0};
    EXPECT_EQ(ParseArchiveDirectory(stream, bytes.data(), bytes.size(), 1 << 20), kArchiveDirectoryInvalid);
    EXPECT_TRUE(stream.entries.empty());
}

TEST_F(ArchiveDirectoryTest, MemoryFolderIsNamedAfterABundleFileOrNumbered)
{
    // The folders below are really created on mem:/, so it has to be mounted first.
    GetFileSystem()->MountMemoryFileSystem();
    DirectoryProbe cab;
    ASSERT_EQ(ParseDirectory(cab, {{"archive/CAB-0f3a", {1}}}), kArchiveDirectoryRead);
    EXPECT_EQ(MakeMemoryArchiveFolder(cab, "mem:/"), "mem:/CAB-0f3a");
    EXPECT_TRUE(IsDirectoryCreated("mem:/CAB-0f3a"));

    DirectoryProbe data;
    ASSERT_EQ(ParseDirectory(data, {{"data.bin", {1}}}), kArchiveDirectoryRead);
    // Each call makes a new folder, so the same stream gets number 1 and then number 2.
    EXPECT_EQ(MakeMemoryArchiveFolder(data, "mem:/"), "mem:/KyvexWebStream-1");
    EXPECT_EQ(MakeMemoryArchiveFolder(data, "mem:/"), "mem:/KyvexWebStream-2");
    // A taken bundle-file name falls back to the numbered folders.
    EXPECT_EQ(MakeMemoryArchiveFolder(cab, "mem:/"), "mem:/KyvexWebStream-3");
}

TEST_F(ArchiveDirectoryTest, PiecesOfAnySizeReadTheSameDirectory)
{
    ArchiveBuilder builder;
    builder.files = {{"CAB-1", {1, 2}}, {"a/./b", {}}, {"c\\d", {3}}};
    const std::vector<uint8_t> payload = builder.Payload();
    const size_t directoryEnd = payload.size() - 3;
    for (size_t piece : {size_t(1), size_t(2), size_t(5), size_t(9), payload.size()})
    {
        DirectoryProbe stream;
        // Counts the bytes handed over, which is a multiple of the piece size unless the payload
        // ran out. With pieces of 1 it must equal directoryEnd exactly; with the whole payload in
        // one piece both quotients below are 0.
        size_t given = 0;
        ASSERT_EQ(ReadInPieces(stream, payload, piece, &given), kArchiveDirectoryRead) << piece;
        EXPECT_EQ(stream.errorText, "") << piece;
        // The directory is complete with the piece that holds its last byte.
        EXPECT_EQ((given - 1) / piece, (directoryEnd - 1) / piece) << piece;
        ASSERT_EQ(stream.entries.size(), 3u) << piece;
        EXPECT_EQ(stream.entries[1].name, "a/b");
        EXPECT_EQ(stream.entries[2].name, "c/d");
        // The first file takes two bytes and the second none, so the third begins two bytes after
        // the directory.
        EXPECT_EQ(stream.entries[2].start, directoryEnd + 2);
        EXPECT_EQ(stream.entries[2].end, directoryEnd + 3);
    }
}

// The processor time this thread has used: unlike the wall clock, it does not
// grow while a loaded machine keeps the thread waiting for a core.
static std::chrono::nanoseconds ThreadProcessorTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Read again from the start on each piece, 100,000 entries in 1 KiB pieces
// would cost over a thousand full parses; read once, the pieces cost about
// what the whole directory at once does.
TEST_F(ArchiveDirectoryTest, LargeDirectoryInSmallPiecesIsReadInLinearTime)
{
    const StreamedArchiveLimits saved = GetStreamedArchiveLimits();
    StreamedArchiveLimits raised = saved;
    // Exactly the number of entries built below, so a count equal to the limit must pass.
    raised.maxEntries = 100000;
    SetStreamedArchiveLimits(raised);
    ArchiveBuilder builder;
    builder.files = OneByteFiles(100000);
    const std::vector<uint8_t> payload = builder.Payload();
    std::chrono::nanoseconds took[2];
    for (size_t piece : {payload.size(), size_t(1024)})
    {
        DirectoryProbe stream;
        const std::chrono::nanoseconds started = ThreadProcessorTime();
        EXPECT_EQ(ReadInPieces(stream, payload, piece), kArchiveDirectoryRead);
        // Index 0 holds the time for the whole payload at once, index 1 the time for the 1 KiB
        // pieces.
        took[piece == 1024] = ThreadProcessorTime() - started;
        EXPECT_EQ(stream.entries.size(), 100000u);
    }
    // The fixed 100 ms absorbs noise when the baseline is tiny: if one read takes 20 ms, the
    // pieces may take up to 160 ms.
    EXPECT_LT(took[1], 3 * took[0] + std::chrono::milliseconds(100));
    // The limits are shared by the whole process. The checks above are EXPECTs, which do not leave
    // the test, so this line is reached even when one fails.
    SetStreamedArchiveLimits(saved);
}
