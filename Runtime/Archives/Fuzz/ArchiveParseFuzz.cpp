// libFuzzer target: archive headers and payload directories from arbitrary
// bytes. The header is parsed from the start; the bytes after its header
// size (or all of them when there is no header) are read as a directory
// against a payload bound of the same length.
#include <cstddef>
#include <cstdint>

#include "Runtime/Archives/ArchiveHeader.h"
#include "Runtime/Archives/FileStream.h"

namespace
{
    class ParseOnlyStream : public FileStream
    {
    public:
        void Process(const uint8_t*, size_t) override {}
        void Finish() override {}
        void Abort() override {}
        FileStreamKind GetKind() const override { return kFileStreamCompressedMemory; }
        uint64_t GetTotalSize() const override { return 0; }
        uint64_t GetProcessedSize() const override { return 0; }
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArchiveHeader header;
    size_t payloadStart = 0;
    if (ParseArchiveHeader(header, data, data + size) == kArchiveHeaderRead)
        payloadStart = header.headerSize;
    ParseOnlyStream stream;
    const size_t payloadSize = size - payloadStart;
    const ArchiveDirectoryResult result = ParseArchiveDirectory(stream, data + payloadStart, payloadSize, payloadSize);
    if (result == kArchiveDirectoryRead)
        for (const FileStreamEntry& entry : stream.entries)
            if (entry.end > payloadSize || entry.start > entry.end || entry.name.empty())
                __builtin_trap();
    return 0;
}
