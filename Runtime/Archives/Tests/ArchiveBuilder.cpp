/*
 * Assembles test archives from the builder's fields: Payload lays out the directory and file
 * bytes, CompressLzma optionally packs them, and Header describes the result. Build joins header
 * and stored bytes. Overrides are written as given without being checked against the real data,
 * which is how malformed archives are made.
 */
#include "Runtime/Archives/Tests/ArchiveBuilder.h"

#include <lzma.h>

#include <stdexcept>

// Writes the most significant byte first: 0x01020304 becomes 01 02 03 04.
void AppendU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void AppendText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::vector<uint8_t> TestBytes(size_t length, uint32_t seed)
{
    std::vector<uint8_t> bytes(length);
    // The added 1 gives seed 0 a starting state of 1; from a state of 0 the shifts below would
    // yield only zeros. Seed 0 then steps to 270369, whose low byte makes the first output 33.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& byte : bytes)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = uint8_t(state);
    }
    return bytes;
}

std::vector<uint8_t> CompressLzma(const std::vector<uint8_t>& payload, uint32_t dictionarySize,
                                  uint32_t declaredSize, uint32_t highBytes)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 1);
    options.dict_size = dictionarySize;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        throw std::runtime_error("lzma encoder");
    // Room for data that grows when compressed, since the single lzma_code call below must finish
    // the whole stream.
    std::vector<uint8_t> out(payload.size() + payload.size() / 2 + 4096);
    stream.next_in = payload.data();
    stream.avail_in = payload.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END)
        throw std::runtime_error("lzma encode");
    out.resize(out.size() - stream.avail_out);
    lzma_end(&stream);
    for (int i = 0; i < 4; ++i)
    {
        // Overwrites the size field at bytes 5 to 12, least significant byte first: a declared
        // size of 300 is stored as 2C 01 00 00, followed by highBytes.
        out[5 + i] = uint8_t(declaredSize >> (8 * i));
        out[9 + i] = uint8_t(highBytes >> (8 * i));
    }
    return out;
}

std::vector<uint8_t> ArchiveBuilder::Payload() const
{
    if (rawPayload)
        return *rawPayload;
    std::vector<uint8_t> directory;
    AppendU32(directory, uint32_t(files.size()));
    size_t directorySize = 4;
    // Each entry takes its name, a terminating zero and two 32-bit numbers. A single file named
    // "a" gives 4 + 1 + 1 + 8 = 14, so its bytes start at offset 14 of the payload.
    for (const ArchiveBuilderFile& file : files)
        directorySize += file.name.size() + 1 + 8;
    uint32_t next = uint32_t(directorySize);
    std::vector<uint8_t> data;
    for (const ArchiveBuilderFile& file : files)
    {
        const uint32_t offset = file.offset.value_or(next);
        AppendText(directory, file.name);
        AppendU32(directory, offset);
        AppendU32(directory, file.declaredSize.value_or(uint32_t(file.bytes.size())));
        // An offset past the current end leaves a gap of zeros. One that points into the directory
        // or earlier data writes only the entry, and the file's bytes are not stored.
        if (offset >= directorySize + data.size())
        {
            data.resize(offset - directorySize, 0);
            data.insert(data.end(), file.bytes.begin(), file.bytes.end());
        }
        next = offset + uint32_t(file.bytes.size());
    }
    directory.insert(directory.end(), data.begin(), data.end());
    return directory;
}

std::vector<uint8_t> ArchiveBuilder::Header(uint32_t payloadLength) const
{
    std::vector<uint8_t> fields;
    AppendText(fields, compressed ? "KyvexWeb" : "KyvexRaw");
    AppendU32(fields, version);
    AppendText(fields, firstText);
    AppendText(fields, secondText);
    AppendU32(fields, extraValue);
    const std::vector<uint32_t> ends = levelEnds.value_or(std::vector<uint32_t>{uint32_t(Payload().size())});
    // The size counts its own field and the padding. The default settings give 31 bytes before it
    // and 28 from it on, 59 in all.
    const uint32_t headerSize = uint32_t(fields.size()) + 4 + 8 + uint32_t(ends.size()) * 8 +
                                (version >= 2 ? 4 : 0) + (version >= 3 ? 4 : 0) + paddingAfterHeader;
    AppendU32(fields, headerSize);
    AppendU32(fields, levelsNeeded);
    AppendU32(fields, uint32_t(ends.size()));
    for (uint32_t end : ends)
    {
        AppendU32(fields, 0);
        AppendU32(fields, end);
    }
    if (version >= 2)
        AppendU32(fields, completeFileSize.value_or(headerSize + payloadLength));
    if (version >= 3)
        AppendU32(fields, 0);
    fields.resize(headerSize, 0);
    return fields;
}

std::vector<uint8_t> ArchiveBuilder::Build() const
{
    const std::vector<uint8_t> payload = Payload();
    // The level end defaults to the decoded length, while the header's complete file size is
    // computed from the stored length.
    std::vector<uint8_t> stored = compressed ? CompressLzma(payload, lzmaDictionarySize,
                                                            lzmaDeclaredSize.value_or(uint32_t(payload.size())),
                                                            lzmaSizeHighBytes)
                                             : payload;
    std::vector<uint8_t> archive = Header(uint32_t(stored.size()));
    archive.insert(archive.end(), stored.begin(), stored.end());
    return archive;
}
