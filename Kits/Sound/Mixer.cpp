// The mixer: one block at a time, the soundcard unit pulls the graph; every
// unit runs once per block; channel units render their voice with a linear
// interpolator, gains and sample-exact start, end and pause delays.
#include "Kits/Sound/System.h"

#include <algorithm>
#include <cmath>

namespace ksound {

void System::mixBlocks(unsigned blocks)
{
  for (unsigned block = 0; block < blocks; ++block)
    mixOneBlock();
}

void System::mixOneBlock()
{
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!soundcard_ || !output_)
    return;
  if (initFlags_ & INIT_MANUAL_CLOCK)
  {
    // No stream thread: top streams up here, so renders are repeatable.
    std::lock_guard<std::mutex> queue(queueMutex_);
    for (Sound* stream : streams_)
      stream->fillStream(streamCapacityFrames(*stream));
  }
  uint64_t clock = dspClock_.load();
  const std::vector<float>& block = processUnit(soundcard_, clock);
  output_->write(block.data(), blockLength_);
  dspClock_ = clock + blockLength_;
}

const std::vector<float>& System::processUnit(DSP* dsp, uint64_t clock)
{
  std::vector<float>& block = dsp->block_;
  if (dsp->ranAtClock_ == clock)
    return block;
  dsp->ranAtClock_ = clock;
  size_t channels = size_t(outputChannels_.load());
  size_t frames = blockLength_;
  block.assign(frames * channels, 0.0f);
  if (!dsp->active_)
    return block;
  if (dsp->voice_ >= 0)
  {
    renderVoice(dsp->voice_, block, clock);
    return block;
  }
  for (DSPConnection* connection : dsp->inputs_)
  {
    const std::vector<float>& input = processUnit(connection->input_, clock);
    float mix = connection->mix_;
    for (size_t i = 0; i < block.size(); ++i)
      block[i] += input[i] * mix;
  }
  if (dsp->bypass_ || !dsp->description_.read)
    return block;
  // The output starts as the input: a read that leaves it alone passes the
  // sound through.
  std::vector<float> input = block;
  dsp->description_.read(&dsp->state_, input.data(), block.data(), unsigned(frames), int(channels), int(channels));
  return block;
}

bool System::fetchStreamFrame(Voice& voice, uint64_t frame, float* left, float* right, bool* ended)
{
  Sound& sound = *voice.sound;
  size_t channels = size_t(sound.channels_);
  while (voice.streamWindowStart + voice.streamWindow.size() / channels <= frame)
  {
    float chunk[1024];
    size_t wanted = sizeof chunk / sizeof chunk[0] / channels;
    bool streamEnded = false;
    size_t got = sound.takeStreamFrames(chunk, wanted, &streamEnded);
    voice.streamWindow.insert(voice.streamWindow.end(), chunk, chunk + got * channels);
    if (got == 0)
    {
      *ended = streamEnded;
      return false;
    }
  }
  while (voice.streamWindowStart < frame && !voice.streamWindow.empty())
  {
    voice.streamWindow.erase(voice.streamWindow.begin(), voice.streamWindow.begin() + long(channels));
    ++voice.streamWindowStart;
  }
  size_t at = size_t(frame - voice.streamWindowStart) * channels;
  *left = voice.streamWindow[at];
  *right = channels > 1 ? voice.streamWindow[at + 1] : *left;
  return true;
}

void System::renderVoice(int slot, std::vector<float>& out, uint64_t clock)
{
  Voice& voice = voices_[size_t(slot)];
  if (!voice.inUse || voice.ended || voice.paused)
    return;
  size_t frames = blockLength_;
  size_t outChannels = size_t(outputChannels_.load());
  size_t begin = 0, end = frames;
  if (voice.startClock > clock)
  {
    if (voice.startClock >= clock + frames)
      return;
    begin = size_t(voice.startClock - clock);
  }
  bool endsHere = voice.endClock != 0 && voice.endClock <= clock + frames;
  if (endsHere)
    end = std::max(begin, size_t(voice.endClock > clock ? voice.endClock - clock : 0));
  bool pausesHere = voice.pauseClock != 0 && voice.pauseClock >= clock && voice.pauseClock < clock + frames;
  if (pausesHere)
    end = std::min(end, std::max(begin, size_t(voice.pauseClock - clock)));

  bool silent = voice.mute || voice.isVirtual || groupMuted(voice.group);
  float gain = silent ? 0.0f : voice.volume * groupVolume(voice.group) * voice.rolloffGain;
  float pan = voice.pan;
  if (voice.mode & MODE_3D)
    pan = voice.pan * (1 - voice.panLevel) + voice.pan3D * voice.panLevel;
  float leftGain = gain * std::min(1.0f, 1.0f - pan);
  float rightGain = gain * std::min(1.0f, 1.0f + pan);
  auto put = [&](size_t frame, float left, float right) {
    float* at = &out[frame * outChannels];
    if (outChannels == 1)
    {
      at[0] += 0.5f * (left * leftGain + right * rightGain);
      return;
    }
    at[0] += left * leftGain;
    at[1] += right * rightGain;
  };

  if (voice.source)
  {
    const std::vector<float>& source = processUnit(voice.source, clock);
    for (size_t frame = begin; frame < end; ++frame)
      put(frame, source[frame * outChannels], source[frame * outChannels + (outChannels > 1 ? 1 : 0)]);
  }
  else
  {
    Sound& sound = *voice.sound;
    double step = double(voice.frequency) * groupPitch(voice.group) * voice.dopplerPitch / double(rate_);
    bool looping = (voice.mode & MODE_LOOP_NORMAL) != 0;
    size_t channels = size_t(sound.channels_);
    const float* samples = sound.samples_.data();
    uint64_t length = uint64_t(std::max<int64_t>(sound.lengthFrames_, 0));
    uint64_t loopEnd = std::min<uint64_t>(sound.loopEnd_, length ? length - 1 : 0);
    uint64_t loopStart = std::min(sound.loopStart_, loopEnd);
    double position = voice.position;
    size_t second = channels > 1 ? 1 : 0;
    for (size_t frame = begin; frame < end; ++frame)
    {
      uint64_t index = uint64_t(position);
      float fraction = float(position - double(index));
      float left0, right0, left1 = 0, right1 = 0;
      if (sound.isStream())
      {
        bool streamEnded = false;
        if (!fetchStreamFrame(voice, index, &left0, &right0, &streamEnded))
        {
          if (streamEnded)
            voice.ended = true;
          break;   // starving: silence until data comes, the position waits
        }
        bool nextEnded = false;
        if (fraction != 0.0f && !fetchStreamFrame(voice, index + 1, &left1, &right1, &nextEnded))
          left1 = right1 = 0;
      }
      else
      {
        if (index >= length)
        {
          voice.ended = true;
          break;
        }
        uint64_t next = looping && index + 1 > loopEnd ? loopStart : index + 1;
        left0 = samples[index * channels];
        right0 = samples[index * channels + second];
        if (next < length)
        {
          left1 = samples[next * channels];
          right1 = samples[next * channels + second];
        }
      }
      put(frame, left0 + (left1 - left0) * fraction, right0 + (right1 - right0) * fraction);
      position += step;
      if (looping && !sound.isStream() && position >= double(loopEnd + 1))
        position -= double(loopEnd + 1 - loopStart);
    }
    voice.position = position;
  }
  if (pausesHere)
  {
    voice.paused = true;
    voice.pauseClock = 0;
  }
  if (endsHere)
    voice.ended = true;
}

}  // namespace ksound
