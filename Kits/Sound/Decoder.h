#pragma once
// Decoders turn a FileSource into interleaved float frames. Formats are
// probed by their first bytes; a suggested type skips the probe and a
// mismatch gives ERR_FORMAT.
//
// Threading: a decoder belongs to one thread at a time (the loader for
// opens and samples, then the stream thread or the manual-clock mixer).
#include "Kits/Sound/FileSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ksound {

class Decoder
{
public:
  virtual ~Decoder() = default;
  int channels() const { return channels_; }
  int rate() const { return rate_; }             // Hz
  int64_t lengthFrames() const { return length_; }  // -1 when unknown (MP3 feeds)

  // Decodes up to frames frames into out; *got says how many came.
  // OK: more follow; ERR_FILE_EOF: the end; ERR_NOTREADY: the file is
  // waiting for data, call again later; another code on failure.
  virtual Result read(float* out, size_t frames, size_t* got) = 0;
  virtual Result seek(uint64_t frame) = 0;  // ERR_FILE_COULDNOTSEEK when the file refuses

protected:
  int channels_ = 0;
  int rate_ = 0;
  int64_t length_ = -1;
};

// Where each channel of a Vorbis stream of 3 to 8 channels lies in the
// usual file order of the same layout (WAV, FLAC: front left, front right,
// centre, low frequency, then back and side pairs): Vorbis puts the centre
// between the fronts and the low frequency channel last, and its encoder
// keeps only the lowest frequencies of that last channel. Null when the two
// orders agree (1, 2, 4 and more than 8 channels).
inline const int* vorbisChannelInFileOrder(int channels)
{
  static const int kThree[] = {0, 2, 1};
  static const int kFive[] = {0, 2, 1, 3, 4};
  static const int kSix[] = {0, 2, 1, 4, 5, 3};
  static const int kSeven[] = {0, 2, 1, 5, 6, 4, 3};
  static const int kEight[] = {0, 2, 1, 6, 7, 4, 5, 3};
  switch (channels)
  {
  case 3: return kThree;
  case 5: return kFive;
  case 6: return kSix;
  case 7: return kSeven;
  case 8: return kEight;
  default: return nullptr;
  }
}

// Interleaved frames moved in place between the two orders of a layout
// `vorbisChannelInFileOrder` gives for `channels` (nothing when it gives
// null): Vorbis channel c to file channel order[c] when `toFileOrder`, the
// reverse otherwise. At most 8 channels.
void reorderVorbisChannels(float* frames, size_t count, int channels, bool toFileOrder);

// The type the data's first bytes show (the source is rewound), or
// SOUND_TYPE_UNKNOWN. ERR_NOTREADY when not enough bytes have arrived.
Result probeSoundType(FileSource& source, SoundType* type);

Result openSndfileDecoder(std::unique_ptr<FileSource> source, const CreateSoundExInfo* rawFormat,
                          std::unique_ptr<Decoder>* decoder);
// MP3 (tags before the frames are passed over; the data may start inside a
// frame). The first frame fixes the rate and channel count: later frames of
// another channel count are converted to it, and frames of another rate end
// the sound. ERR_FORMAT when the file holds no frame.
Result openMpegDecoder(std::unique_ptr<FileSource> source, std::unique_ptr<Decoder>* decoder);
// The Vorbis stream of `size` bytes at `offset` in the bank, read where it
// lies (the decoder keeps the bank); ERR_INVALID_PARAM for a range outside it.
// A chain of streams decodes link after link; ERR_FORMAT when a link's rate
// or channel count differs from the first's.
Result openVorbisMemoryDecoder(std::shared_ptr<const std::vector<uint8_t>> bank, size_t offset, size_t size,
                               std::unique_ptr<Decoder>* decoder);
// A whole tracker module (IT, MOD, S3M, XM); ERR_FORMAT for anything else.
Result openTrackerDecoder(const std::vector<uint8_t>& bytes, std::unique_ptr<Decoder>* decoder);
// Tracker types have no reliable magic: a caller names them (the suggested
// type), and the tracker decoder checks the data.
bool isTrackerType(SoundType type);

}  // namespace ksound
