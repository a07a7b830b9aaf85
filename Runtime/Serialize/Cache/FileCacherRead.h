#pragma once
// FileCacherRead: a file read through two cache blocks with read-ahead.
// Locking block b also starts a read of block b + 1 into the other slot, so
// sequential parsing finds the next block read (or being read) while it
// parses the current one. Large reads bypass the slots (ReadUncached).
//
// A file the local handler serves is mapped instead (MappedFile) on the first
// access, when it still holds the bytes counted at construction: its blocks
// are then handed out where they lie in the mapping, with no copy and no
// hand-off to the read thread, and the operating system's read-ahead keeps
// the pages coming. Every other file, and a local one that cannot be mapped,
// goes through the slots.
//
// Reads go through the file-system registry (so "mem:" and archive paths
// work) and run on the asynchronous read manager's thread: each slot owns
// its read command and one more serves uncached reads. When the engine has
// not started the registry or the read thread (tools, tests), the first
// cacher starts them.
//
// Threading: the cacher is used by one thread at a time (the persistent
// manager's lock); only the read thread runs concurrently, filling a slot's
// buffer between its request and its wait. Owns its buffers and commands;
// the object and the buffers live under the memory label "File".
// Destruction waits for the slots' reads, then closes the read thread's
// cached handle of the file when the read thread read it.
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/Local/MappedFile.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Serialize/Cache/CacheReaderBase.h"

const size_t kSerializedFileBlockSize = 7168;

class FileCacherRead : public CacheReaderBase
{
public:
    // Resolves the path to its absolute form and reads the file size once.
    FileCacherRead(const std::string& path, size_t blockSize);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* pointer) noexcept;

    // Whether the file existed when the cacher was made.
    bool IsOpen() const { return m_Exists; }

    // Logs and zero-fills the destination when the read fails.
    void ReadUncached(void* destination, size_t position, size_t size) override;
    // A block whose read failed is logged and handed out zero-filled.
    void LockBlock(size_t index, UInt8*& begin, UInt8*& end) override;
    void UnlockBlock(size_t index) override;
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetStreamName() const override { return m_Path; }
    size_t GetStreamLength() const override { return m_FileSize; }
    // The mapped file's bytes; null for a file read through the slots.
    const UInt8* GetStreamBytes() override { return Mapped(); }

    // Block reads requested so far (cache fills and read-ahead, not uncached reads).
    int BlockReadCount() const { return m_BlockReadCount; }
    // Whether the file is read from a mapping (decided on the first access).
    bool IsMapped() { return Mapped() != nullptr; }

private:
    struct Slot
    {
        dynamic_array<UInt8> buffer{kMemFile}; // one block
        SInt64 block = -1;                     // -1 empty
        size_t readSize = 0;                   // bytes of the block, <= block size
        bool locked = false;
        bool inFlight = false;                 // requested and not yet waited for
        bool failed = false;                   // the last read failed: never a cache hit
        AsyncReadCommand command;
    };
    // The mapping, made on the first call when the file is local; else null.
    const UInt8* Mapped()
    {
        if (!m_MapTried)
            TryMap();
        return m_Mapped.Bytes();
    }
    void TryMap();
    Slot* FindSlot(size_t block);
    Slot& TakeSlot();
    void StartBlockRead(Slot& slot, size_t block);
    void FinishBlockRead(Slot& slot);

    std::string m_Path;      // absolute
    size_t m_BlockSize;      // bytes, > 0
    size_t m_FileSize;       // bytes, read at construction
    bool m_Exists;
    bool m_MapTried;         // Mapped() decided
    bool m_UsedReadThread;   // a read went to the read thread: it holds the file open
    MappedFile m_Mapped;
    Slot m_Slots[2];
    AsyncReadCommand m_UncachedCommand;
    int m_BlockReadCount;
};
