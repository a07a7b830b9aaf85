/*
 * Runs reads and close commands through the asynchronous read manager and checks their status,
 * their bytes and which files it keeps open. Most tests go through ReadBytes, which issues one
 * command and waits for it, so the steps of a single-threaded test happen in a fixed order. The
 * cache tests replace files on disk and tell from the old or new text whether a handle was reused.
 * The last part checks the fields and equality of StreamedResource.
 */
#include <unistd.h>

#include <atomic>
#include <thread>

#include <string>
#include <vector>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"

namespace
{
    class AsyncReadManagerTest : public FilesTest
    {
    protected:
        void SetUp() override
        {
            FilesTest::SetUp();
            CreateAsyncReadManager();
        }
        void TearDown() override
        {
            // The manager goes before the file system that the base class destroys, the reverse of
            // the order in SetUp.
            DestroyAsyncReadManager();
            FilesTest::TearDown();
        }

        // Reads `size` bytes at `offset`; answers the status and the bytes.
        static std::pair<int32_t, std::string> ReadBytes(const std::string& path, uint64_t offset, uint64_t size)
        {
            std::string bytes(size, '\0');
            AsyncReadCommand command;
            command.path = path;
            command.destination = bytes.data();
            command.offset = offset;
            command.size = size;
            AsyncReadRequest(command);
            // The command and its destination are locals, so the wait must finish before the
            // function returns; otherwise the manager could write into memory that is gone.
            AsyncReadWaitDone(command);
            return {command.status, bytes};
        }

        // Replaces the file on disk with a new one; a cached handle still
        // reads the old bytes, which tells whether the file was cached.
        void Replace(const std::string& path, const std::string& text)
        {
            ::unlink(path.c_str());
            // The old name is already unlinked, so this makes a separate file. Writing over the
            // existing one would change the bytes behind an open handle too, and the old text
            // would no longer reveal a cached file.
            WriteText(path, text);
        }
    };

    TEST_F(AsyncReadManagerTest, ReadsAndFailures)
    {
        WriteText(Temp("f"), std::string(120, 'a'));
        EXPECT_EQ(ReadBytes(Temp("f"), 10, 5), std::make_pair(int32_t(kAsyncReadDone), std::string("aaaaa")));
        // The range ends at 150 in a file of 120 bytes; the request fails as a whole instead of
        // counting as a shorter read.
        EXPECT_EQ(ReadBytes(Temp("f"), 50, 100).first, kAsyncReadFailed);
        EXPECT_EQ(ReadBytes(Temp("missing"), 0, 1).first, kAsyncReadFailed);
        EXPECT_TRUE(LoggedContains("Could not open file " + Temp("missing") + " for read"));

        // An unknown kind must still complete, with a failure, or the wait below would never
        // return.
        AsyncReadCommand unknown;
        unknown.kind = 7;
        AsyncReadRequest(unknown);
        AsyncReadWaitDone(unknown);
        EXPECT_EQ(unknown.status, kAsyncReadFailed);
    }

    TEST_F(AsyncReadManagerTest, WaitingOnACommandThatIsNotInProgressReturnsAtOnce)
    {
        AsyncReadCommand never;
        AsyncReadWaitDone(never);
        EXPECT_EQ(never.status, kAsyncReadNotRequested);
        AsyncReadCloseFile(Temp("not-cached"));

        // Closing a path that was never read has nothing to do and still succeeds.
        AsyncReadCommand close;
        close.kind = kAsyncCloseFile;
        close.path = Temp("not-cached");
        AsyncReadRequest(close);
        AsyncReadWaitDone(close);
        EXPECT_EQ(close.status, kAsyncReadDone);
        AsyncReadWaitDone(close); // already done: returns at once
    }

    TEST_F(AsyncReadManagerTest, FiveFilesStayOpenAndTheLeastRecentlyUsedMakesRoom)
    {
        // Five handles are kept. Reading files 0 to 4 and then 5 drops 0, leaving 1, 2, 3, 4, 5.
        // Reading 0 again drops 1, so 2 still answers with its old bytes while 1 has to be
        // reopened. The explicit close of 2 then makes its next read find the new file.
        std::vector<std::string> paths;
        for (int i = 0; i < 6; ++i)
        {
            paths.push_back(Temp("file" + std::to_string(i)));
            WriteText(paths.back(), "old" + std::to_string(i));
        }
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ReadBytes(paths[i], 0, 4).second, "old" + std::to_string(i));
        // The sixth file takes the slot of the first.
        EXPECT_EQ(ReadBytes(paths[5], 0, 4).second, "old5");
        Replace(paths[0], "new0");
        Replace(paths[1], "new1");
        Replace(paths[2], "new2");
        EXPECT_EQ(ReadBytes(paths[0], 0, 4).second, "new0"); // reopened, taking the second file's slot
        EXPECT_EQ(ReadBytes(paths[2], 0, 4).second, "old2"); // still cached
        EXPECT_EQ(ReadBytes(paths[1], 0, 4).second, "new1"); // was closed
        AsyncReadCloseFile(paths[2]);
        EXPECT_EQ(ReadBytes(paths[2], 0, 4).second, "new2");
    }

    TEST_F(AsyncReadManagerTest, PathsDifferingInCaseAreDifferentFiles)
    {
        WriteText(Temp("Case"), "upper");
        WriteText(Temp("case"), "lower");
        EXPECT_EQ(ReadBytes(Temp("Case"), 0, 5).second, "upper");
        // The handle for "Case" is still cached here, so a cache that ignored letter case would
        // answer "upper".
        EXPECT_EQ(ReadBytes(Temp("case"), 0, 5).second, "lower");
    }

    TEST_F(AsyncReadManagerTest, ManyCommandsFromSeveralThreadsAllComplete)
    {
        WriteText(Temp("shared"), "0123456789");
        std::vector<std::thread> threads;
        std::atomic<int> good{0};
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                // Each digit in the file equals its own offset, so the expected text follows from
                // the offset: thread 3 at i = 9 reads offset 2 and expects "2". Four threads with
                // 200 reads each make the 800 checked below.
                for (int i = 0; i < 200; ++i)
                    if (ReadBytes(Temp("shared"), uint64_t((t + i) % 10), 1).second == std::to_string((t + i) % 10))
                        ++good;
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(good.load(), 800);
    }

    // Records what a transfer is asked for, in order.
    struct RecordingTransfer
    {
        template <class T>
        void Transfer(T&, const char* name, uint32_t metaFlags)
        {
            // The value itself is ignored; "m_Offset:1" means the field m_Offset was passed with
            // flags 1.
            fields.push_back(std::string(name) + ":" + std::to_string(metaFlags));
        }
        std::vector<std::string> fields;
    };

    TEST(StreamedResource, FieldsAndEquality)
    {
        StreamedResource resource{"clip.resS", 16, 32};
        RecordingTransfer transfer;
        resource.Transfer(transfer);
        // Comparing whole vectors fixes the order of the fields as well as their names and flags.
        EXPECT_EQ(transfer.fields, (std::vector<std::string>{"m_Source:1", "m_Offset:1", "m_Size:1"}));
        EXPECT_EQ(resource, (StreamedResource{"clip.resS", 16, 32}));
        EXPECT_NE(resource, (StreamedResource{"clip.resS", 17, 32}));
    }
}
