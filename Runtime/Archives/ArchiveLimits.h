#pragma once
// Limits a streamed archive from the network must stay within, so that a
// small hostile download cannot make the engine allocate or write gigabytes:
// the largest payload (decoded bytes, files in memory or on disk), the
// largest memory the LZMA decoder may use (its dictionary, from the header),
// and the most files one archive may hold (each in-memory file costs at
// least one 8 KiB block whatever its size, so 4096 files of one byte take
// about 37 MB).
//
// Threading: set at start-up or in tests before archives are streamed; read
// by the decompression threads.

#include <cstdint>
#include <string>

struct StreamedArchiveLimits
{
    uint64_t maxPayloadSize = uint64_t(1) << 30;       // bytes (1 GiB)
    uint64_t maxDecoderMemory = uint64_t(128) << 20;   // bytes (128 MiB)
    uint64_t maxEntries = 4096;                        // files in the directory
};

const StreamedArchiveLimits& GetStreamedArchiveLimits();
void SetStreamedArchiveLimits(const StreamedArchiveLimits& limits);

// "Invalid Kyvex Web File (Payload of <size> bytes exceeds the limit of <max>)."
std::string PayloadLimitText(uint64_t size);
