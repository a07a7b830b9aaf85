#pragma once
// A sound made by System::createSound: a sample decoded whole into float
// frames, or a stream decoded ahead by the stream thread into a ring of at
// most the system's stream buffer size (64000 raw bytes by default).
// A bank sound owns its subsounds; releasing it releases them.
//
// Threading: main-thread API; the loader thread fills a non-blocking
// sound, then publishes its open state (0 ready, 2 error). The ring is
// shared by the stream thread and the mixer under the ring's own lock.
#include "Kits/Sound/Decoder.h"
#include "Kits/Sound/Memory.h"
#include "Kits/Sound/Types.h"

#include <atomic>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace ksound {

constexpr unsigned TIMEUNIT_MS = 1;
constexpr unsigned TIMEUNIT_PCM = 2;

class Sound
{
public:
  Result getOpenState(OpenState* state, unsigned* percentbuffered, bool* starving, bool* diskbusy);
  Result getNumSubSounds(int* count);
  Result getSubSound(int index, Sound** subsound);
  Result setUserData(void* data);
  Result getUserData(void** data);
  Result getMode(Mode* mode);
  Result setMode(Mode mode);       // loop bits only
  Result setLoopPoints(unsigned loopstart, unsigned loopstarttype, unsigned loopend, unsigned loopendtype);
  Result getLoopPoints(unsigned* loopstart, unsigned loopstarttype, unsigned* loopend, unsigned loopendtype);
  Result getLength(unsigned* length, unsigned lengthtype);
  Result getDefaults(float* frequency, int* channels);
  Result getSystemObject(System** system);
  Result release();

  // Decoded frames of a sample (channels() floats each); empty for streams.
  const SampleBuffer& samples() const { return samples_; }
  // The same frames folded to two channels, for the stereo mix: the frames
  // themselves for one or two channels.
  const SampleBuffer& stereoSamples() const { return channels_ > 2 ? stereoSamples_ : samples_; }
  int channels() const { return channels_; }
  bool isStream() const { return decoder_ != nullptr; }

private:
  friend class System;
  friend class Channel;
  explicit Sound(System* system) : system_(system) {}
  Result adoptDecoder(std::unique_ptr<Decoder> decoder, bool stream);
  bool looping() const { return (mode_ & MODE_LOOP_NORMAL) != 0; }
  // Stream ring: the stream thread tops it up; the mixer takes frames.
  Result fillStream(size_t capacityFrames);   // decodes while there is room
  size_t takeStreamFrames(float* out, size_t frames, bool* ended);
  Result seekStream(uint64_t frame);

  System* system_;
  Mode mode_ = 0;
  SoundType type_ = SOUND_TYPE_UNKNOWN;
  int channels_ = 0;
  int rate_ = 0;                  // Hz
  int64_t lengthFrames_ = 0;      // -1: unknown yet (MP3 streams)
  uint64_t loopStart_ = 0;        // frames
  uint64_t loopEnd_ = 0;          // frames, inclusive
  SampleBuffer samples_{KitAllocator<float>(MEMORY_SAMPLEDATA)};
  SampleBuffer stereoSamples_{KitAllocator<float>(MEMORY_SAMPLEDATA)};   // filled for more than two channels
  std::vector<std::unique_ptr<Sound>> subsounds_;
  Sound* parent_ = nullptr;
  void* userData_ = nullptr;
  std::atomic<int> openState_{OPENSTATE_LOADING};
  std::atomic<bool> starving_{false};
  std::atomic<bool> released_{false};

  std::mutex decoderMutex_;       // the decoder: stream thread vs seeks
  std::unique_ptr<Decoder> decoder_;
  std::mutex ringMutex_;          // the ring below
  SampleQueue ring_{KitAllocator<float>(MEMORY_STREAM_DECODE)};   // queued frames, interleaved
  std::atomic<bool> decoderEnded_{false};
  bool played_ = false;           // a stream played again restarts from its start
};

// One frame of `channels` samples (in the usual file order of surround
// layouts) as heard on a stereo output: left and back/side left channels on
// the left, right ones on the right, a centre on both at -3 dB, the low
// frequency channel left out. One channel is heard on both sides. `frame`
// is any iterator over the samples (a stream's window is not contiguous).
template <typename Samples>
void foldFrameToStereo(Samples frame, size_t channels, float* left, float* right)
{
  if (channels <= 2)
  {
    *left = frame[0];
    *right = frame[channels > 1 ? 1 : 0];
    return;
  }
  // Where each channel of the layouts of 3 to 8 channels goes: L left, R
  // right, C both at -3 dB, N nowhere (the low frequency channel). Wider
  // layouts alternate left and right.
  static const char* const kSides[] = {"LRC", "LRLR", "LRCLR", "LRCNLR", "LRCNCLR", "LRCNLRLR"};
  const char* sides = channels <= 8 ? kSides[channels - 3] : nullptr;
  const float centre = std::sqrt(0.5f);
  float l = 0.0f, r = 0.0f;
  for (size_t channel = 0; channel < channels; ++channel)
  {
    const char side = sides ? sides[channel] : (channel % 2 ? 'R' : 'L');
    if (side == 'L')
      l += frame[channel];
    else if (side == 'R')
      r += frame[channel];
    else if (side == 'C')
    {
      l += frame[channel] * centre;
      r += frame[channel] * centre;
    }
  }
  *left = l;
  *right = r;
}

}  // namespace ksound
