#pragma once
// FileStream: turns the payload of a streamed archive into the bundle's
// files. Four kinds (GetKind): 0 compressed into memory, 1 compressed into
// the download cache, 2 stored into memory, 3 stored into the download
// cache. The owning StreamedArchive drives it from its decompression thread.
//
// Threading: Process, Finish and Abort run on one thread at a time; the
// stop request may be set from any thread while Process runs. The
// entry list is replaced under `entriesMutex` while the directory is read;
// other threads read it only after the archive has finished. The error text
// is written by the driving thread and read by others only after the
// archive's finished or error flag has been observed (acquire).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct FileStreamEntry
{
    std::string name;     // normalised relative path inside the bundle
    std::string location; // full path of the file once all its bytes are written
    uint64_t end = 0;     // payload offset one past the file's last byte
    uint64_t start = 0;   // payload offset of the file's first byte
};

enum FileStreamKind
{
    kFileStreamCompressedMemory = 0,
    kFileStreamCompressedDiskCache = 1,
    kFileStreamStoredMemory = 2,
    kFileStreamStoredDiskCache = 3,
};

class FileStream
{
public:
    virtual ~FileStream() = default;

    virtual void Process(const uint8_t* bytes, size_t length) = 0;
    virtual void Finish() = 0;
    virtual void Abort() = 0;
    virtual FileStreamKind GetKind() const = 0;
    // Expected payload length, and payload bytes handled so far. The
    // processed size may be read by other threads while it grows.
    virtual uint64_t GetTotalSize() const = 0;
    virtual uint64_t GetProcessedSize() const = 0;
    // Appends an entry with an empty location (the caller holds entriesMutex).
    virtual void AddEntry(const std::string& name, uint64_t start, uint64_t end);

    bool IsDiskCacheKind() const { return GetKind() == kFileStreamCompressedDiskCache || GetKind() == kFileStreamStoredDiskCache; }

    // The owner's stop request, looked at after each output block, so that
    // Process returns within one block once it is set (null: never asked).
    void SetStopRequest(const std::atomic<bool>* stop) { m_StopRequest = stop; }
    bool StopRequested() const { return m_StopRequest && m_StopRequest->load(std::memory_order_acquire); }

    // The first error is kept: later calls do not replace it.
    void SetError(const std::string& text);
    void ClearError() { errorText.clear(); }
    bool HasError() const { return !errorText.empty(); }

    std::vector<FileStreamEntry> entries;
    std::mutex entriesMutex;
    std::string errorText;
    uint32_t expectedCRC = 0; // 0: no check
    uint32_t runningCRC = 0;

private:
    const std::atomic<bool>* m_StopRequest = nullptr;
};

// printf-style text for the error messages.
std::string FormatArchiveText(const char* format, ...) __attribute__((format(printf, 1, 2)));

enum ArchiveDirectoryResult
{
    kArchiveDirectoryIncomplete, // more payload is needed; not an error
    kArchiveDirectoryRead,       // the entry list holds one entry per file
    kArchiveDirectoryInvalid,    // the directory breaks the format; errorText says how
};

// Reads the directory at the start of the payload received so far. Names
// are normalised as relative paths; a name that is empty, climbs out of the
// folder, repeats another or takes the place of the cache's own "__info" or
// "__lock" files or is longer than 4096 bytes, more entries than the
// payload or the entry limit allows (ArchiveLimits.h), and entries that overlap, start inside the directory or
// end past `payloadSize`, make the directory invalid. An incomplete
// directory leaves "Invalid Kyvex Web File (Can't read Directory)." as the
// stream's error text. The writers read the payload as it arrives through
// an ArchiveDirectoryReader, which applies the same rules piece by piece.
ArchiveDirectoryResult ParseArchiveDirectory(FileStream& stream, const uint8_t* bytes, size_t length,
                                             uint64_t payloadSize);

// A new folder of the in-memory file system for the stream's files, named
// after the first entry when that is a bundle file ("CAB-", "BuildPlayer-",
// "CustomAssetBundle-"), else "<prefix>/KyvexWebStream-<n>" for the first
// free n of 1..9999. Empty when none could be made.
std::string MakeMemoryArchiveFolder(const FileStream& stream, const std::string& prefix);

// The entry name as a relative path: backslashes become '/', "." and empty
// components drop, ".." removes the component before it.
std::string NormalizeArchiveEntryName(const std::string& name);

// Mounts the in-memory file system and makes the stream's folder there;
// "Couldn't create cache directory!" when none could be made.
bool PrepareMemoryArchiveFolder(FileStream& stream, std::string& folder);
