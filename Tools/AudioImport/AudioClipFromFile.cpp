/*
 * Turns a sound file on disk into an AudioClip object and a block of sample bank bytes at the end
 * of the caller's resource vector. The sound travels as interleaved floats: ReadSamples decodes
 * it, PutInVorbisOrder rearranges the channels of each frame, EncodeVorbis compresses it into
 * memory, and the function at the end wraps the result in a bank and records its place in the
 * clip. An SF_INFO goes along and carries rate, channel count and frame count between the steps. A
 * step that fails returns false with a message, and resource stays untouched until reading and
 * encoding have both succeeded.
 */
#include "Tools/AudioImport/AudioClipFromFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "Kits/Sound/Decoder.h"
#include "Kits/Sound/SampleBank.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"

namespace
{
constexpr int kCompressionVorbis = 1;
constexpr int kBitsPerSample = 16;

struct ObjectDeleter
{
    void operator()(Object* object) const { DestroyAndFreeObject(object); }
};

// libsndfile writing into memory.
struct MemoryFile
{
    std::vector<UInt8> bytes;
    // May stand past the end of bytes, since a seek is limited only at zero: a read there gets
    // nothing, and a write first fills the gap with zeros.
    sf_count_t position = 0;
};

// The callbacks capture nothing, so they convert to the plain function pointers libsndfile takes;
// each finds its MemoryFile through the data pointer given to sf_open_virtual.
SF_VIRTUAL_IO MemoryIO()
{
    SF_VIRTUAL_IO io = {};
    io.get_filelen = [](void* data) { return sf_count_t(static_cast<MemoryFile*>(data)->bytes.size()); };
    io.seek = [](sf_count_t offset, int whence, void* data) {
        auto* file = static_cast<MemoryFile*>(data);
        // The base is the start, the current position or the end: with 100 bytes held, offset -30
        // from the end gives 70, and offset -5 from the start is raised to 0.
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : sf_count_t(file->bytes.size());
        file->position = std::max<sf_count_t>(0, base + offset);
        return file->position;
    };
    io.read = [](void* out, sf_count_t count, void* data) {
        auto* file = static_cast<MemoryFile*>(data);
        const sf_count_t available = std::max<sf_count_t>(0, sf_count_t(file->bytes.size()) - file->position);
        const sf_count_t got = std::min(count, available);
        std::memcpy(out, file->bytes.data() + file->position, size_t(got));
        file->position += got;
        return got;
    };
    io.write = [](const void* in, sf_count_t count, void* data) {
        auto* file = static_cast<MemoryFile*>(data);
        // Overwrites in place and grows only by what is lacking: 20 bytes written at 90 of 100
        // give an end of 110, so ten bytes are added.
        const size_t end = size_t(file->position + count);
        if (file->bytes.size() < end)
            file->bytes.resize(end);
        std::memcpy(file->bytes.data() + file->position, in, size_t(count));
        file->position += count;
        return count;
    };
    io.tell = [](void* data) { return static_cast<MemoryFile*>(data)->position; };
    return io;
}

struct SoundFileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

// Ogg Vorbis through the sound kit's own decoder, which plays a chained file
// (streams joined end to end) link after link; libsndfile reads only the
// first link and would drop the rest of the sound.
bool ReadVorbisSamples(const std::string& path, SF_INFO& info, std::vector<float>& samples, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
    const size_t size = bytes->size();
    std::unique_ptr<ksound::Decoder> decoder;
    if (!in.good() && !in.eof())
    {
        error = "cannot read the sound file " + path;
        return false;
    }
    if (ksound::openVorbisMemoryDecoder(bytes, 0, size, &decoder) != ksound::OK)
    {
        error = "the sound file " + path +
                " is not one Ogg Vorbis sound (a chain of streams of different rates or channel counts?)";
        return false;
    }
    samples.clear();
    constexpr size_t kChunkFrames = 4096;
    std::vector<float> chunk(kChunkFrames * size_t(decoder->channels()));
    for (;;)
    {
        size_t got = 0;
        const ksound::Result result = decoder->read(chunk.data(), kChunkFrames, &got);
        // Appended before the result is looked at, so frames that arrive together with the
        // end-of-file result are kept.
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + long(got * size_t(decoder->channels())));
        if (result == ksound::ERR_FILE_EOF)
            break;
        if (result != ksound::OK)
        {
            error = "the sound file " + path + " is damaged (Ogg Vorbis data that cannot be decoded)";
            return false;
        }
    }
    info.channels = decoder->channels();
    info.samplerate = decoder->rate();
    // Counted from what was decoded, since libsndfile's count does not cover the later links:
    // 96000 floats in two channels are 48000 frames.
    info.frames = sf_count_t(samples.size() / size_t(info.channels));
    return true;
}

bool ReadSamples(const std::string& path, SF_INFO& info, std::vector<float>& samples, std::string& error)
{
    info = {};
    SoundFile file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file)
    {
        error = "cannot read the sound file " + path + " (" + sf_strerror(nullptr) + ")";
        return false;
    }
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS)
    {
        // The first opening served to learn the format; info keeps its fields after the handle is
        // closed, and the Vorbis reader then replaces channels, rate and frames.
        file.reset();
        if (!ReadVorbisSamples(path, info, samples, error))
            return false;
    }
    else
    {
        samples.resize(size_t(std::max<sf_count_t>(info.frames, 0)) * size_t(info.channels));
        info.frames = sf_readf_float(file.get(), samples.data(), info.frames);
        // The header may promise more than can be read: with 1000 stereo frames announced and 900
        // read, 2000 floats shrink to 1800, so no silent tail is encoded.
        samples.resize(size_t(info.frames) * size_t(info.channels));
    }
    if (info.frames <= 0 || info.channels <= 0)
    {
        error = "the sound file " + path + " holds no samples";
        return false;
    }
    return true;
}

// Frames of the usual file order (WAV, FLAC; the Vorbis reader hands them
// out so too) in the Vorbis order of their layout, which the encoder and
// every decoder expect: encoded as they are, a surround back channel would
// take the low frequency channel's place and lose all but its lowest
// frequencies.
void PutInVorbisOrder(const SF_INFO& source, std::vector<float>& samples)
{
    ksound::reorderVorbisChannels(samples.data(), samples.size() / size_t(source.channels), source.channels, false);
}

bool EncodeVorbis(const SF_INFO& source, const std::vector<float>& samples, std::vector<UInt8>& encoded,
                  std::string& error)
{
    // Declared before file so that it is destroyed after it: closing the handle can still write
    // through the callbacks, on the failing return too.
    MemoryFile memory;
    SF_VIRTUAL_IO io = MemoryIO();
    SF_INFO info = {};
    info.samplerate = source.samplerate;
    info.channels = source.channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SoundFile file(sf_open_virtual(&io, SFM_WRITE, &info, &memory));
    // In blocks: the encoder takes each write whole and works on it with
    // scratch space on the stack, so one write of a sound of a minute or more
    // would overflow the stack.
    constexpr sf_count_t kWriteFrames = 4096;
    bool written = file != nullptr;
    for (sf_count_t frame = 0; written && frame < source.frames; frame += kWriteFrames)
    {
        const sf_count_t count = std::min(kWriteFrames, source.frames - frame);
        written = sf_writef_float(file.get(), samples.data() + size_t(frame) * size_t(source.channels), count) == count;
    }
    if (!written)
    {
        error = "cannot encode the sound as Ogg Vorbis";
        return false;
    }
    // Closing makes the encoder hand over its last pages, so the bytes are whole only after this
    // and must not be moved out earlier.
    file.reset();
    encoded = std::move(memory.bytes);
    return true;
}
} // namespace

bool WriteAudioClipFromFile(const DescribedAudio& described, const std::string& path, const std::string& resourceName,
                            std::vector<UInt8>& resource, SerializedFileWriter& writer, std::string& error)
{
    SF_INFO info;
    std::vector<float> samples;
    std::vector<UInt8> vorbis;
    if (!ReadSamples(path, info, samples, error))
        return false;
    PutInVorbisOrder(info, samples);
    if (!EncodeVorbis(info, samples, vorbis, error))
        return false;
    const std::vector<uint8_t> bank = ksound::writeSampleBank({vorbis});
    // Taken before the append, so it is where this bank begins: after a first bank of 5000 bytes,
    // the second clip's offset is 5000.
    const uint64_t offset = resource.size();
    resource.insert(resource.end(), bank.begin(), bank.end());

    if (FindClassInfo(AudioClip::kClassID) == nullptr)
        AudioClip::RegisterClass();
    std::unique_ptr<AudioClip, ObjectDeleter> clip(NewObject<AudioClip>(kMemDefault, 0));
    clip->ResetToDefaults();
    clip->SetName(described.name.c_str());
    // The length is in seconds and divided in double before it is narrowed: 66150 frames at 44100
    // Hz give 1.5.
    clip->SetFormat(info.samplerate, info.channels, float(double(info.frames) / double(info.samplerate)),
                    kCompressionVorbis);
    clip->SetBitsPerSample(kBitsPerSample);
    clip->SetLoading(described.loadType, 0, described.preload, described.background);
    clip->SetLegacy3D(described.legacy3D);
    clip->SetResource(StreamedResource{resourceName, offset, bank.size()});
    ObjectTransferTarget target(*clip);
    writer.AddObject(described.localIdentifier, AudioClip::kClassID, target);
    return true;
}
