#pragma once
// Test fixture: writes streamed bundle archives byte by byte, valid ones
// and the malformed variants the reader must refuse. Files are laid out
// right after the directory in the order given, unless an entry carries an
// explicit offset or size.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ArchiveBuilderFile
{
    std::string name;
    std::vector<uint8_t> bytes;
    std::optional<uint32_t> offset = std::nullopt;       // overrides the laid-out offset
    std::optional<uint32_t> declaredSize = std::nullopt; // overrides the size written in the directory
};

struct ArchiveBuilder
{
    bool compressed = true;
    uint32_t version = 3;
    std::string firstText = "3.x.x";
    std::string secondText = "5.2.1f1";
    uint32_t extraValue = 0;
    uint32_t levelsNeeded = 1;
    // Payload ends of the levels; empty: one level at the payload's end.
    std::optional<std::vector<uint32_t>> levelEnds;
    uint32_t paddingAfterHeader = 0;     // bytes skipped before the payload
    std::optional<uint32_t> completeFileSize; // overrides the computed size
    uint32_t lzmaDictionarySize = 1 << 16;
    uint32_t lzmaSizeHighBytes = 0;      // bytes 9 to 12 of the LZMA header
    std::optional<uint32_t> lzmaDeclaredSize; // overrides the decoded size in the LZMA header
    std::vector<ArchiveBuilderFile> files;
    // The decoded payload as given, in place of the one made from the files.
    std::optional<std::vector<uint8_t>> rawPayload;

    // The decoded payload: directory, then the files' bytes.
    std::vector<uint8_t> Payload() const;
    std::vector<uint8_t> Header(uint32_t payloadLength) const;
    std::vector<uint8_t> Build() const;
};

// Bytes 0..n-1 of a fixed pseudo-random sequence (poorly compressible).
std::vector<uint8_t> TestBytes(size_t length, uint32_t seed);
// A raw LZMA stream with the 13-byte header (size bytes as given).
std::vector<uint8_t> CompressLzma(const std::vector<uint8_t>& payload, uint32_t dictionarySize,
                                  uint32_t declaredSize, uint32_t highBytes);
void AppendU32(std::vector<uint8_t>& out, uint32_t value);
void AppendText(std::vector<uint8_t>& out, const std::string& text);
