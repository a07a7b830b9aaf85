/*
 * Holds the helpers decoders share: moving channels between Vorbis and file order, and telling a
 * format from its first bytes.
 */
#include "Kits/Sound/Decoder.h"

#include <algorithm>
#include <cstring>

namespace ksound {

void reorderVorbisChannels(float* frames, size_t count, int channels, bool toFileOrder)
{
  const int* order = vorbisChannelInFileOrder(channels);
  if (order == nullptr)
    return;
  float frame[8];
  for (size_t at = 0; at < count; ++at)
  {
    float* samples = frames + at * size_t(channels);
    // The copy lets the shuffle work in place without reading overwritten samples; the order table
    // exists for at most 8 channels, so the buffer suffices. Six samples 1 2 3 4 5 6 in Vorbis
    // order become 1 3 2 6 4 5 in file order.
    std::copy(samples, samples + channels, frame);
    for (int channel = 0; channel < channels; ++channel)
    {
      if (toFileOrder)
        samples[order[channel]] = frame[channel];
      else
        samples[channel] = frame[order[channel]];
    }
  }
}

Result probeSoundType(FileSource& source, SoundType* type)
{
  uint8_t magic[12] = {};
  size_t got = 0;
  Result result = source.read(magic, sizeof magic, &got);
  if (result == ERR_NOTREADY && got < sizeof magic)
    return ERR_NOTREADY;
  Result rewound = source.seek(0);
  if (rewound != OK)
    return rewound;
  *type = SOUND_TYPE_UNKNOWN;
  // Each test checks got first, so a short file is not matched against bytes that were never read.
  if (got >= 12 && !std::memcmp(magic, "RIFF", 4) && !std::memcmp(magic + 8, "WAVE", 4))
    *type = SOUND_TYPE_WAV;
  else if (got >= 4 && !std::memcmp(magic, "OggS", 4))
    *type = SOUND_TYPE_OGGVORBIS;
  else if (got >= 4 && !std::memcmp(magic, "fLaC", 4))
    *type = SOUND_TYPE_FLAC;
  else if (got >= 4 && !std::memcmp(magic, "KSB1", 4))
    *type = SOUND_TYPE_SAMPLEBANK;
  else if (got >= 3 && !std::memcmp(magic, "ID3", 3))
    *type = SOUND_TYPE_MPEG;
  else if (got >= 2 && magic[0] == 0xFF && (magic[1] & 0xE0) == 0xE0)
    *type = SOUND_TYPE_MPEG;
  return OK;
}

bool isTrackerType(SoundType type)
{
  // These types are not recognised by probeSoundType, which leaves them as SOUND_TYPE_UNKNOWN.
  return type == SOUND_TYPE_IT || type == SOUND_TYPE_MOD || type == SOUND_TYPE_S3M || type == SOUND_TYPE_XM;
}

}  // namespace ksound
