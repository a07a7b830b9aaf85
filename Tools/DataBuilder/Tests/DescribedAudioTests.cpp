// The description's audio line: a sound file encoded into the sound kit's
// sample bank in the file's resource file, and a clip over it written
// through the clip's own transfer and read back by the engine.
#include "Kits/Sound/Decoder.h"
#include "Kits/Sound/SampleBank.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Tools/AudioImport/AudioClipFromFile.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Writes small WAV files byte by byte, describes them in text lines, and checks the clip and the
// sample bank that the data builder makes of them. SoundFolder supplies the inputs and a context
// with the audio writer set; BuildWithAudio parses the text and builds its first file into two
// buffers, one for the serialized objects and one for the resource bytes. ReadFixture fills a
// ClipObject from the first buffer, while the bank parser and the decoder read the second. The
// clip's resource offset and size tie the two together.
void Put(std::ofstream& out, uint32_t value, int bytes)
{
    // Lowest byte first, as RIFF wants: 0x00020001 over 4 bytes goes out as 01 00 02 00.
    for (int i = 0; i < bytes; ++i)
        out.put(char(value >> (8 * i)));
}

// A folder of its own with a 16-bit stereo WAV of `frames` frames.
struct SoundFolder : DescriptionTestFolder
{
    // 11025 frames at 22050 Hz last 0.5 s, the length the first test expects.
    static constexpr int kRate = 22050;
    static constexpr uint32_t kFrames = 11025;
    SoundFolder() : DescriptionTestFolder("described-audio")
    {
        std::ofstream out(path / "beep.wav", std::ios::binary);
        out.write("RIFF", 4);
        // The RIFF size leaves out its own 8-byte tag: 36 header bytes after it plus 44100 of
        // samples give 44136.
        Put(out, 36 + kFrames * 4, 4);
        out.write("WAVEfmt ", 8);
        // Two 16-bit fields share one 32-bit value, the earlier one in the low half: PCM format 1
        // with 2 channels, then 4 bytes a frame with 16 bits a sample.
        for (uint32_t value : {16u, 1u | (2u << 16), uint32_t(kRate), uint32_t(kRate * 4), 4u | (16u << 16)})
            Put(out, value, 4);
        out.write("data", 4);
        Put(out, kFrames * 4, 4);
        for (uint32_t frame = 0; frame < kFrames; ++frame)
        {
            // The cast through uint16_t drops the sign extension. Without it a negative left
            // sample would fill the upper half with ones and spoil the right channel.
            const auto sample = uint16_t(int16_t(8000.0 * std::sin(frame * 0.1)));
            Put(out, sample | (uint32_t(sample) << 16), 4);
        }
        // Opening the stream is enough to create a file of zero bytes.
        std::ofstream(path / "empty.wav", std::ios::binary);
    }
    DataBuildContext Context() const
    {
        DataBuildContext context;
        context.descriptionFolder = path.string();
        context.writeAudio = WriteAudioClipFromFile;
        return context;
    }
};

bool BuildWithAudio(const std::string& text, const DataBuildContext& context, std::vector<UInt8>& bytes,
                    std::vector<UInt8>& resource, std::string& error)
{
    DataDescription description;
    // The && keeps files[0] from being touched when parsing failed, and leaves the parser's
    // message in error.
    return ParseDataDescription(text, description, error) &&
           BuildDescribedFile(description.files[0], bytes, error, context, &resource);
}

struct ClipObject
{
    ClipObject()
    {
        // The class registry outlives a single test, so the class is registered only if an earlier
        // object has not done so.
        if (FindClassInfo(AudioClip::kClassID) == nullptr)
            AudioClip::RegisterClass();
        clip = NewObject<AudioClip>(kMemDefault, 0);
    }
    // The holder owns the clip, so references into it, such as the tests' `clip`, must not outlive
    // it.
    ~ClipObject() { DestroyAndFreeObject(clip); }
    AudioClip* clip;
};
} // namespace

TEST(DescribedAudio, ASoundFileBecomesAClipOverABankInTheResourceFile)
{
    SoundFolder folder;
    std::vector<UInt8> bytes, resource;
    std::string error;
    // The options are set so that the checks below can tell them apart: preload off, but
    // background and 3d on.
    ASSERT_TRUE(BuildWithAudio("file sharedassets0.assets\naudio " + std::to_string(kFixtureLocalID) +
                                   " Beep beep.wav load-type 1 preload off background on 3d on\n",
                               folder.Context(), bytes, resource, error))
        << error;
    ClipObject read;
    ASSERT_TRUE(ReadFixture(bytes, *read.clip));
    const AudioClip& clip = *read.clip;
    EXPECT_EQ(std::string(clip.GetName()), "Beep");
    EXPECT_EQ(clip.GetFrequency(), SoundFolder::kRate);
    EXPECT_EQ(clip.GetChannelCount(), 2);
    EXPECT_EQ(clip.GetBitsPerSample(), 16);
    EXPECT_FLOAT_EQ(clip.GetLength(), 0.5f);
    EXPECT_EQ(clip.GetLoadType(), SampleClip::kCompressedInMemory);
    EXPECT_FALSE(clip.GetPreloadAudioData());
    EXPECT_TRUE(clip.GetLoadInBackground());
    EXPECT_TRUE(clip.GetLegacy3D());
    EXPECT_EQ(clip.GetCompressionFormat(), 1);
    // The resource file is named after the described file, with ".resource" added.
    EXPECT_EQ(clip.GetResource().m_Source, "sharedassets0.assets.resource");
    EXPECT_EQ(clip.GetResource().m_Offset, 0u);
    // With a single clip, its range must cover the whole resource buffer, from offset 0 to the
    // end.
    ASSERT_EQ(clip.GetResource().m_Size, resource.size());
    std::vector<ksound::SampleBankEntry> subsounds;
    ASSERT_EQ(ksound::parseSampleBank(std::vector<uint8_t>(resource.begin(), resource.end()), &subsounds), ksound::OK);
    ASSERT_EQ(subsounds.size(), 1u);
    // Entry offsets count from the start of the bank. An Ogg stream begins with "OggS", so a wrong
    // offset shows here.
    EXPECT_EQ(std::string(resource.begin() + subsounds[0].offset, resource.begin() + subsounds[0].offset + 4), "OggS");
}

// A sound of a minute and a half, as long as a user's music: its clip
// keeps every second of it (the encoder used to take the whole sound in one
// write, which overflowed the stack).
TEST(DescribedAudio, ASoundOfMinutesBecomesAClipOfItsLength)
{
    DescriptionTestFolder folder("described-long-audio");
    // 90 * 48000 is 4320000 frames; in 16-bit mono that is 8640000 bytes of samples.
    constexpr uint32_t kRate = 48000, kFrames = 90 * kRate;
    {
        // The block closes the stream, so the file is flushed to disk before the builder reads it.
        std::ofstream out(folder.path / "music.wav", std::ios::binary);
        out.write("RIFF", 4);
        Put(out, 36 + kFrames * 2, 4);
        out.write("WAVEfmt ", 8);
        for (uint32_t value : {16u, 1u | (1u << 16), kRate, kRate * 2, 2u | (16u << 16)})
            Put(out, value, 4);
        out.write("data", 4);
        Put(out, kFrames * 2, 4);
        // The samples are gathered in memory and written in one go, since millions of small puts
        // would slow the test.
        std::vector<char> data(size_t(kFrames) * 2);
        for (uint32_t frame = 0; frame < kFrames; ++frame)
        {
            const auto sample = uint16_t(int16_t(8000.0 * std::sin(frame * 0.05)));
            data[frame * 2] = char(sample & 0xFF);
            data[frame * 2 + 1] = char(sample >> 8);
        }
        out.write(data.data(), std::streamsize(data.size()));
    }
    DataBuildContext context;
    context.descriptionFolder = folder.path.string();
    context.writeAudio = WriteAudioClipFromFile;
    std::vector<UInt8> bytes, resource;
    std::string error;
    ASSERT_TRUE(BuildWithAudio("file a\naudio " + std::to_string(kFixtureLocalID) + " Music music.wav\n", context,
                               bytes, resource, error))
        << error;
    ClipObject read;
    ASSERT_TRUE(ReadFixture(bytes, *read.clip));
    EXPECT_FLOAT_EQ(read.clip->GetLength(), 90.0f);
    std::vector<ksound::SampleBankEntry> subsounds;
    // The decoder is opened on a shared pointer to the bank, with the entry's offset and size
    // choosing the stream inside it.
    const auto bank = std::make_shared<std::vector<uint8_t>>(resource.begin(), resource.end());
    ASSERT_EQ(ksound::parseSampleBank(*bank, &subsounds), ksound::OK);
    ASSERT_EQ(subsounds.size(), 1u);
    std::unique_ptr<ksound::Decoder> decoder;
    ASSERT_EQ(ksound::openVorbisMemoryDecoder(bank, subsounds[0].offset, subsounds[0].size, &decoder), ksound::OK);
    // The clip's length is a stored number; the decoder's count shows that the encoded stream
    // itself holds the 4320000 frames.
    EXPECT_EQ(decoder->lengthFrames(), int64_t(kFrames));
}

TEST(DescribedAudio, TwoClipsShareTheResourceFileOneAfterTheOther)
{
    SoundFolder folder;
    std::vector<UInt8> bytes, resource;
    std::string error;
    // The same sound is used twice, so the clips differ in local ID and name but still get
    // separate ranges.
    ASSERT_TRUE(BuildWithAudio("file level0\naudio 5 First beep.wav\naudio " + std::to_string(kFixtureLocalID) +
                                   " Second beep.wav\n",
                               folder.Context(), bytes, resource, error))
        << error;
    ClipObject second;
    ASSERT_TRUE(ReadFixture(bytes, *second.clip));
    EXPECT_GT(second.clip->GetResource().m_Offset, 0u);
    // The second range ends exactly where the buffer does, so nothing follows the last bank.
    EXPECT_EQ(second.clip->GetResource().m_Offset + second.clip->GetResource().m_Size, resource.size());
    // The line has no preload word, which leaves preloading on.
    EXPECT_TRUE(second.clip->GetPreloadAudioData());
}

TEST(DescribedAudio, BadLinesAndFilesAreRefused)
{
    SoundFolder folder;
    const struct
    {
        const char* line;
        const char* error;
    } cases[] = {
        {"audio 5 A beep.wav load-type 3", "line 2: audio needs: local ID, name, sound file, then optionally "
                                           "load-type <0|1|2>, preload <on|off>, background <on|off> and 3d <on|off>"},
        {"audio 5 A beep.wav preload maybe", "line 2: audio needs"},
        {"audio 5 A missing.wav", "line 2: audio 'A': cannot read the sound file"},
        {"audio 5 A empty.wav", "line 2: audio 'A': cannot read the sound file"},
    };
    for (const auto& c : cases)
    {
        std::vector<UInt8> bytes, resource;
        std::string error;
        EXPECT_FALSE(BuildWithAudio(std::string("file a\n") + c.line + "\n", folder.Context(), bytes, resource, error))
            << c.line;
        // rfind from position 0 can match only at the start, so a case may give just the beginning
        // of a long message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::vector<UInt8> bytes, resource;
    std::string error;
    // A default context has no audio writer. The line itself is well formed, so the refusal comes
    // from the build and not from the parser.
    EXPECT_FALSE(BuildWithAudio("file a\naudio 5 A beep.wav\n", DataBuildContext(), bytes, resource, error));
    EXPECT_EQ(error, "line 2: audio 'A': audio lines need the data builder command, which reads sound files");
}
