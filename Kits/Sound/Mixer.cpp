// The mixer: one block at a time, the soundcard unit pulls the graph; every
// unit runs once per block; channel units render their voice with a linear
// interpolator, gains and sample-exact start, end and pause delays; a pause,
// resume, stop or end of a voice being heard ramps its level (kFadeSeconds).
#include "Kits/Sound/EffectUnits.h"
#include "Kits/Sound/System.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ksound {

namespace {

// out[i] += in[i] x mix, or out[i] = 0 + in[i] x mix over silence (what
// adding to a cleared block gives, bit for bit, without clearing it first);
// four samples at a time, each lane the scalar operations.
void addScaled(float* out, const float* in, size_t count, float mix, bool overSilence)
{
  typedef float Four __attribute__((vector_size(16)));
  const Four gain = {mix, mix, mix, mix};
  const Four silence = {0.0f, 0.0f, 0.0f, 0.0f};
  size_t i = 0;
  if (overSilence)
    for (; i + 4 <= count; i += 4)
    {
      Four b;
      std::memcpy(&b, in + i, sizeof b);
      const Four a = silence + b * gain;
      std::memcpy(out + i, &a, sizeof a);
    }
  else
    for (; i + 4 <= count; i += 4)
    {
      Four a, b;
      std::memcpy(&a, out + i, sizeof a);
      std::memcpy(&b, in + i, sizeof b);
      a += b * gain;
      std::memcpy(out + i, &a, sizeof a);
    }
  for (; i < count; ++i)
    out[i] = (overSilence ? 0.0f : out[i]) + in[i] * mix;
}

}  // namespace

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
  const SampleBuffer& block = processUnit(soundcard_, clock);
  output_->write(block.data(), blockLength_);
  dspClock_ = clock + blockLength_;
  freeFinishedTails();
}

const SampleBuffer& System::processUnit(DSP* dsp, uint64_t clock)
{
  SampleBuffer& block = dsp->block_;
  size_t channels = size_t(outputChannels_.load());
  size_t frames = blockLength_;
  const size_t samples = frames * channels;
  // The block is the sum of its inputs over silence; the silence is written
  // only where the first input is not a unit's block (which is added over it
  // in its one pass), or when a loop of connections reads the block before
  // its first input came.
  auto writeSilence = [&] {
    if (dsp->blockUnwritten_)
      block.assign(samples, 0.0f);
    dsp->blockUnwritten_ = false;
  };
  if (dsp->ranAtClock_ == clock)
  {
    writeSilence();
    return block;
  }
  dsp->ranAtClock_ = clock;
  dsp->blockUnwritten_ = true;
  dsp->blockFromRead_ = false;
  if (!dsp->active_)
  {
    writeSilence();
    return block;
  }
  if (dsp->voice_ >= 0)
  {
    writeSilence();
    renderVoice(dsp->voice_, block, clock, 1.0f);
    return block;
  }
  // The one unit feeding this one at full level with a sum that only this
  // one reads (no other output, no channel playing it): a read callback can
  // take that block as its input as it stands.
  DSP* soleSumInput = nullptr;
  for (DSPConnection* connection : dsp->inputs_)
  {
    DSP* unit = connection->input_;
    if (unit->voice_ >= 0 && unit->active_ && unit->outputs_.size() == 1)
    {
      // A channel feeding only this unit mixes straight into it: no block
      // of its own to fill and add.
      unit->ranAtClock_ = clock;
      writeSilence();
      renderVoice(unit->voice_, block, clock, connection->mix_);
      continue;
    }
    const SampleBuffer& input = processUnit(unit, clock);
    const bool overSilence = dsp->blockUnwritten_;
    if (overSilence)
      block.resize(samples);
    // A sum holds no -0, so 0 + x x 1 is x bit for bit: a plain copy.
    if (overSilence && connection->mix_ == 1.0f && !unit->blockFromRead_)
      std::memcpy(block.data(), input.data(), samples * sizeof(float));
    else
      addScaled(block.data(), input.data(), samples, connection->mix_, overSilence);
    dsp->blockUnwritten_ = false;
    if (dsp->inputs_.size() == 1 && connection->mix_ == 1.0f && !unit->blockFromRead_ && unit->outputs_.size() == 1 &&
        unit->sourceOfVoices_ == 0)
      soleSumInput = unit;
  }
  writeSilence();
  if (dsp == sfxReverb_ && !dsp->bypass_)
  {
    // The global reverb's output is its wet signal only (the dry path goes
    // through the groups), shaped by the 3D reverb the listener is in;
    // away from every reverb it is silence.
    float parameters[SFXREVERB_PARAMETER_COUNT];
    float strength = 0;
    if (!globalReverbParameters(parameters, &strength))
    {
      std::fill(block.begin(), block.end(), 0.0f);
      return block;
    }
    for (int i = 0; i < SFXREVERB_PARAMETER_COUNT; ++i)
      dsp->description_.setparameter(&dsp->state_, i, parameters[i]);
    SampleBuffer input = block;
    dsp->blockFromRead_ = true;
    dsp->description_.read(&dsp->state_, input.data(), block.data(), unsigned(frames), int(channels), int(channels));
    for (float& sample : block)
      sample *= strength;
    return block;
  }
  if (dsp->bypass_ || !dsp->description_.read)
    return block;
  // The output starts as the input: a read that leaves it alone passes the
  // sound through. The read's input is a copy it may write over: the unit's
  // own input buffer, which keeps its storage between blocks (processing
  // allocates nothing once running), or the block of its sole feeding sum,
  // which equals that copy and which nothing else reads before the next
  // block rewrites it.
  float* input = nullptr;
  if (soleSumInput)
    input = soleSumInput->block_.data();
  else
  {
    dsp->input_.assign(block.begin(), block.end());
    input = dsp->input_.data();
  }
  dsp->blockFromRead_ = true;
  dsp->description_.read(&dsp->state_, input, block.data(), unsigned(frames), int(channels), int(channels));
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
  // The window keeps the frame before the one asked for: interpolation asks
  // for a frame and the next, and a step below one frame (a stream played
  // slower, or at a lower rate than the output) asks for that frame again.
  while (voice.streamWindowStart + 1 < frame && !voice.streamWindow.empty())
  {
    voice.streamWindow.erase(voice.streamWindow.begin(), voice.streamWindow.begin() + long(channels));
    ++voice.streamWindowStart;
  }
  if (frame < voice.streamWindowStart)
    return false;   // behind the window: never asked by a position moving forward
  size_t at = size_t(frame - voice.streamWindowStart) * channels;
  foldFrameToStereo(voice.streamWindow.begin() + long(at), channels, left, right);
  return true;
}

namespace {

// The interpolating inner loop over a decoded sample, for a stereo output:
// linear interpolation between a frame and the next (the loop start after
// the loop end), gains per side. Returns false when the sound ran out.
// Kept out of its caller, whose many live values would push the position
// to the stack: the loop then waits on it every frame.
template <size_t SourceChannels>
[[gnu::noinline]] bool mixSample(const float* samples, uint64_t length, bool looping, uint64_t loopStart, uint64_t loopEnd,
               double& voicePosition, double step, float leftGain, float rightGain, float* out, size_t frames)
{
  constexpr size_t second = SourceChannels > 1 ? 1 : 0;
  double position = voicePosition;
  const double wrap = double(loopEnd + 1);
  const double loopLength = double(loopEnd + 1 - loopStart);
  // Moving forwards, below this position a frame interpolates towards the
  // next frame of the sound and the step after it reaches no loop end (a
  // frame of margin against the step's rounding): such frames skip the end
  // and loop tests, with the same arithmetic.
  const double last = double(length) - 1.0;
  const bool forwards = step > 0.0 && position >= 0.0;
  const double plain = !forwards ? -1.0 : looping ? std::min(last, wrap - step - 1.0) : last;
  for (size_t frame = 0; frame < frames; ++frame)
  {
    for (; frame < frames && position < plain; ++frame)
    {
      uint64_t index = uint64_t(position);
      float fraction = float(position - double(index));
      const float* at = samples + index * SourceChannels;
      float left = at[0], right = at[second];
      left += (at[SourceChannels] - left) * fraction;
      right += (at[SourceChannels + second] - right) * fraction;
      out[frame * 2] += left * leftGain;
      out[frame * 2 + 1] += right * rightGain;
      position += step;
    }
    if (frame == frames)
      break;
    // Moving backwards a loop wraps from its start to its end; a sound that
    // does not loop runs out below its first frame.
    if (step < 0.0 && position < (looping ? double(loopStart) : 0.0))
    {
      if (!looping)
      {
        voicePosition = 0.0;
        return false;
      }
      while (position < double(loopStart))
        position += loopLength;
    }
    uint64_t index = uint64_t(position);
    if (index >= length)
    {
      voicePosition = position;
      return false;
    }
    float fraction = float(position - double(index));
    uint64_t next = looping && index + 1 > loopEnd ? loopStart : index + 1;
    const float* at = samples + index * SourceChannels;
    float left = at[0], right = at[second];
    if (next < length)
    {
      const float* after = samples + next * SourceChannels;
      left += (after[0] - left) * fraction;
      right += (after[second] - right) * fraction;
    }
    else
    {
      left -= left * fraction;
      right -= right * fraction;
    }
    out[frame * 2] += left * leftGain;
    out[frame * 2 + 1] += right * rightGain;
    position += step;
    if (looping && position >= wrap)
      position -= loopLength;
  }
  voicePosition = position;
  return true;
}

}  // namespace

void System::renderVoice(int slot, SampleBuffer& out, uint64_t clock, float mix)
{
  Voice& voice = voices_[size_t(slot)];
  if (!voice.stopping && (!voice.inUse || voice.ended))
    return;
  if (voice.stopping || voice.paused)
  {
    if (voice.fadingOut)
      mixTail(voice, out, clock, mix, 0);
    return;
  }
  size_t frames = blockLength_;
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

  if (begin < end)
    voice.heard = true;
  size_t rampedTo = voice.fade < 1.0f ? mixVoiceRamp(voice, out, clock, mix, begin, end, +1) : begin;
  if (!voice.ended)
    mixVoiceSpan(voice, out, clock, mix, rampedTo, end);
  if (pausesHere)
  {
    voice.paused = true;
    voice.pauseClock = 0;
    beginTail(voice);
  }
  if (endsHere && !voice.ended)
    beginStopTail(voice, clock + end);
  if (voice.fadingOut && (pausesHere || endsHere) && !voice.ended)
    mixTail(voice, out, clock, mix, end);
  if (endsHere)
    voice.ended = true;
}

size_t System::mixVoiceRamp(Voice& voice, SampleBuffer& out, uint64_t clock, float mix, size_t begin, size_t end,
                            int direction)
{
  const double step = 1.0 / std::max(1.0, double(rate_) * kFadeSeconds);
  const double left = direction > 0 ? 1.0 - voice.fade : voice.fade;
  const size_t rampFrames = size_t(std::ceil(left / step - 1e-6));
  const size_t stop = std::min(end, begin + rampFrames);
  if (rampFrames == 0)
    voice.fade = direction > 0 ? 1.0f : 0.0f;
  if (stop <= begin)
    return begin;   // done, or starting at the block's end: it goes on in the next
  // The voice mixes at full level into a cleared block, which then adds in
  // frame by frame under the ramp. A unit the voice plays runs first: a
  // voice ramping inside it would reuse the block.
  if (voice.source)
    processUnit(voice.source, clock);
  rampBlock_.assign(out.size(), 0.0f);
  mixVoiceSpan(voice, rampBlock_, clock, mix, begin, stop);
  const size_t channels = out.size() / blockLength_;
  double level = voice.fade;
  for (size_t frame = begin; frame < stop; ++frame)
  {
    level = std::clamp(level + direction * step, 0.0, 1.0);
    for (size_t channel = 0; channel < channels; ++channel)
      out[frame * channels + channel] += rampBlock_[frame * channels + channel] * float(level);
  }
  voice.fade = stop - begin == rampFrames ? (direction > 0 ? 1.0f : 0.0f) : float(level);
  return stop;
}

void System::mixTail(Voice& voice, SampleBuffer& out, uint64_t clock, float mix, size_t begin)
{
  const bool keepsPosition = !voice.sound || !voice.sound->isStream();
  const double heldAt = voice.position;
  const bool ended = voice.ended;
  if (keepsPosition)
    voice.position = voice.tailPosition;
  mixVoiceRamp(voice, out, clock, mix, begin, blockLength_, -1);
  // A sound running out within its tail stays as it would be without the
  // tail: paused, or ended at its stop.
  voice.ended = ended;
  if (keepsPosition)
  {
    voice.tailPosition = voice.position;
    voice.position = heldAt;
  }
  if (voice.fade <= 0.0f)
    voice.fadingOut = false;
}

void System::mixVoiceSpan(Voice& voice, SampleBuffer& out, uint64_t clock, float mix, size_t begin, size_t end)
{
  size_t outChannels = size_t(outputChannels_.load());

  bool silent = voice.mute || voice.isVirtual || groupMuted(voice.group);
  float gain = silent ? 0.0f : mix * voice.volume * groupVolume(voice.group) * distanceGain(voice);
  float pan = voice.pan;
  if (voice.mode & MODE_3D)
    pan = voice.pan * (1 - voice.panLevel) + voice.pan3D * voice.panLevel;
  float leftGain = gain * std::min(1.0f, 1.0f - pan);
  float rightGain = gain * std::min(1.0f, 1.0f + pan);
  // A sound placed in 3D is heard from its point: its two channels fold
  // together as its spread narrows (wholly at 0 degrees, not at 180), so a
  // source off to one side does not lose the other side's channel.
  const float fold = (voice.mode & MODE_3D) ? voice.panLevel * std::clamp(1.0f - voice.spread / 180.0f, 0.0f, 1.0f)
                                            : 0.0f;
  auto put = [&](size_t frame, float left, float right) {
    if (fold > 0.0f)
    {
      const float middle = 0.5f * (left + right);
      left += (middle - left) * fold;
      right += (middle - right) * fold;
    }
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
    const SampleBuffer& source = processUnit(voice.source, clock);
    for (size_t frame = begin; frame < end; ++frame)
      put(frame, source[frame * outChannels], source[frame * outChannels + (outChannels > 1 ? 1 : 0)]);
  }
  else
  {
    Sound& sound = *voice.sound;
    double step = double(voice.frequency) * groupPitch(voice.group) * voice.dopplerPitch / double(rate_);
    bool looping = (voice.mode & MODE_LOOP_NORMAL) != 0;
    size_t channels = size_t(sound.channels_);
    uint64_t length = uint64_t(std::max<int64_t>(sound.lengthFrames_, 0));
    uint64_t loopEnd = std::min<uint64_t>(sound.loopEnd_, length ? length - 1 : 0);
    uint64_t loopStart = std::min(sound.loopStart_, loopEnd);
    double position = voice.position;
    if (!sound.isStream())
    {
      // Samples mix in stereo; other layouts, and two channels that fold,
      // go through a stereo scratch block.
      std::vector<float> scratch;
      float* target = out.data() + begin * 2;
      const bool direct = outChannels == 2 && (channels == 1 || fold == 0.0f);
      if (!direct)
      {
        scratch.assign((end - begin) * 2, 0.0f);
        target = scratch.data();
      }
      float left = direct ? leftGain : 1.0f, right = direct ? rightGain : 1.0f;
      bool more = channels == 1
        ? mixSample<1>(sound.samples_.data(), length, looping, loopStart, loopEnd, position, step, left, right, target, end - begin)
        : mixSample<2>(sound.stereoSamples().data(), length, looping, loopStart, loopEnd, position, step, left, right, target, end - begin);
      for (size_t frame = 0; frame < scratch.size() / 2; ++frame)
        put(begin + frame, scratch[frame * 2], scratch[frame * 2 + 1]);
      if (!more)
        voice.ended = true;
    }
    else
    {
      for (size_t frame = begin; frame < end; ++frame)
      {
        uint64_t index = uint64_t(position);
        float fraction = float(position - double(index));
        float left0, right0, left1 = 0, right1 = 0;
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
        put(frame, left0 + (left1 - left0) * fraction, right0 + (right1 - right0) * fraction);
        position += step;
      }
    }
    voice.position = position;
  }
}

}  // namespace ksound
