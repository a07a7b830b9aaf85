/*
 * Supplies the built-in effects: low-pass, high-pass, echo, distortion, chorus and reverb.
 * builtInUnitDescription turns a type into a description whose create callback hangs a UnitState
 * on plugindata; the other callbacks are shared and reach the right effect through its virtual
 * methods. Parameter changes are only stored, and process reads them at the start of the next
 * block. States size their delay lines inside process, from the channel count and mixer rate they
 * are handed, so create needs neither. reverbPropertiesToParameters converts a set of reverb
 * properties into the reverb unit's parameter order.
 */
#include "Kits/Sound/EffectUnits.h"

#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace ksound {
namespace {

// What every built-in unit keeps: its parameters (as last set) and the
// mixer rate its delay lines and coefficients were made for.
struct UnitState
{
  // Copies the defaults so that the effect sounds right before any setParameter call. The count
  // must not exceed the size of the parameters array.
  explicit UnitState(const DSPParameterDesc* descriptions, int count)
  {
    for (int i = 0; i < count; ++i)
      parameters[size_t(i)] = descriptions[i].defaultval;
  }
  // The shared release callback deletes states through this base type, so the destructor has to be
  // virtual.
  virtual ~UnitState() = default;
  // One block, interleaved, `channels` per frame.
  virtual void process(const float* in, float* out, unsigned frames, size_t channels, int rate) = 0;
  // Forgets past sound but keeps the parameters.
  virtual void clear() = 0;

  // Sized for the reverb, which has the most parameters; the shorter effects leave the tail at
  // zero.
  std::array<float, SFXREVERB_PARAMETER_COUNT> parameters{};
};

// Valid only between create and release, since release sets plugindata back to null.
UnitState& stateOf(DSPState* state)
{
  return *static_cast<UnitState*>(state->plugindata);
}

int mixerRate(DSPState* state)
{
  System* system = nullptr;
  state->instance->getSystemObject(&system);
  // This value stands if getSoftwareFormat leaves the rate unwritten.
  int rate = 48000;
  system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
  return rate;
}

// Linear gain of a level in millibels; -10000 and below are silence.
double gainOfMillibels(double millibels)
{
  // 2000 millibels are a factor of ten in amplitude: 0 gives 1, -2000 gives 0.1 and 1000 gives
  // about 3.16. The cut at -10000 yields a true zero instead of 0.00001.
  return millibels <= -10000.0 ? 0.0 : std::pow(10.0, millibels / 2000.0);
}

// ---- Two-pole filters (the cookbook's biquads) ----

DSPParameterDesc kLowPassParameters[] = {
  {10.0f, 22000.0f, 5000.0f, "Cutoff freq", "Hz", "Frequency above which the sound is cut."},
  {1.0f, 10.0f, 1.0f, "Resonance", "", "Resonance at the cutoff frequency."},
};
DSPParameterDesc kHighPassParameters[] = {
  {10.0f, 22000.0f, 5000.0f, "Cutoff freq", "Hz", "Frequency below which the sound is cut."},
  {1.0f, 10.0f, 1.0f, "Resonance", "", "Resonance at the cutoff frequency."},
};

// Low-pass and high-pass differ only in their b coefficients, so one state serves both. History
// and arithmetic are in double, and only the output sample is rounded to float.
struct BiquadState : UnitState
{
  BiquadState(bool highPass, const DSPParameterDesc* descriptions) : UnitState(descriptions, 2), highPass(highPass) {}

  void updateCoefficients(int rate)
  {
    const float cutoff = parameters[0], q = parameters[1];
    // Sines and cosines are worked out again only when the rate or a parameter has changed. The
    // rate starts at 0, so the first block computes them.
    if (coefficientRate == rate && coefficientCutoff == cutoff && coefficientQ == q)
      return;
    // Keeps the cutoff below half the mixer rate, where the sine would reach zero and then turn
    // negative. At 32000 Hz a cutoff of 22000 Hz is treated as 15680 Hz.
    const double nyquistSafe = std::min<double>(cutoff, 0.49 * rate);
    const double omega = 2.0 * std::numbers::pi * nyquistSafe / rate;
    const double alpha = std::sin(omega) / (2.0 * q);
    const double cosine = std::cos(omega);
    const double a0 = 1.0 + alpha;
    // The low-pass b terms add up so that a constant signal passes at gain 1. In the high-pass b1
    // is negated, the three terms sum to zero and a constant signal is blocked.
    const double edge = highPass ? (1.0 + cosine) : (1.0 - cosine);
    b0 = edge / 2.0 / a0;
    b1 = (highPass ? -edge : edge) / a0;
    b2 = b0;
    a1 = -2.0 * cosine / a0;
    a2 = (1.0 - alpha) / a0;
    coefficientRate = rate;
    coefficientCutoff = cutoff;
    coefficientQ = q;
  }

  void process(const float* in, float* out, unsigned frames, size_t channels, int rate) override
  {
    updateCoefficients(rate);
    // Four values per channel. With an unchanged channel count this does nothing, so the filter
    // runs on smoothly from the previous block; added channels start silent.
    history.resize(channels * 4, 0.0);
    for (size_t channel = 0; channel < channels; ++channel)
    {
      double* h = &history[channel * 4];   // x1, x2, y1, y2
      for (unsigned frame = 0; frame < frames; ++frame)
      {
        const double x = in[frame * channels + channel];
        const double y = b0 * x + b1 * h[0] + b2 * h[1] - a1 * h[2] - a2 * h[3];
        // The older value of each pair moves first; storing x or y before that would lose the
        // previous sample.
        h[1] = h[0];
        h[0] = x;
        h[3] = h[2];
        h[2] = y;
        out[frame * channels + channel] = float(y);
      }
    }
  }
  // The coefficients stay, as they depend only on the parameters and the rate.
  void clear() override { std::fill(history.begin(), history.end(), 0.0); }

  bool highPass;
  int coefficientRate = 0;
  float coefficientCutoff = 0, coefficientQ = 0;
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  std::vector<double> history;
};

// ---- A delay line per channel, shared by the echo, the chorus and the reverb ----

struct DelayLines
{
  // Room for `frames` of history per channel.
  void reserve(size_t channelCount, size_t frames)
  {
    // Same size: the recorded sound is kept, which lets process call this for each block. Any
    // other size starts again from silence. The extra frame is there because a tap must stay below
    // length, so the longest usable delay is exactly `frames`.
    if (channels == channelCount && length == frames + 1)
      return;
    channels = channelCount;
    length = frames + 1;
    samples.assign(channels * length, 0.0f);
    at = 0;
  }
  // The sample written `delay` frames ago (0 < delay < length).
  float tap(size_t channel, size_t delay) const { return samples[((at + length - delay) % length) * channels + channel]; }
  // Between two taps, for fractional delays of at least 1.
  float tapAt(size_t channel, double delay) const
  {
    // A delay of 2.25 takes the tap at 2 and moves a quarter of the way towards the tap at 3. At
    // the oldest frame the second tap is held at length - 1 instead of wrapping round to the
    // newest one.
    const size_t whole = size_t(delay);
    const float fraction = float(delay - double(whole));
    const float near = tap(channel, whole);
    return near + (tap(channel, std::min(whole + 1, length - 1)) - near) * fraction;
  }
  void write(size_t channel, float value) { samples[at * channels + channel] = value; }
  // Called once per frame, after all channels are written, because the channels share one
  // position.
  void advance() { at = (at + 1) % length; }
  void clear() { std::fill(samples.begin(), samples.end(), 0.0f); }

  size_t channels = 0, length = 0, at = 0;
  std::vector<float> samples;
};

// ---- Echo ----

DSPParameterDesc kEchoParameters[] = {
  {10.0f, 5000.0f, 500.0f, "Delay", "ms", "Echo delay."},
  {0.0f, 1.0f, 0.5f, "Decay", "", "Echo decay per delay."},
  {0.0f, 16.0f, 0.0f, "Max channels", "", "Channels the echo keeps room for; 0 as many as the mixer's."},
  {0.0f, 1.0f, 1.0f, "Drymix", "", "Volume of the original signal."},
  {0.0f, 1.0f, 1.0f, "Wetmix", "", "Volume of the echo."},
};

// The line has room for the longest delay, 5000 ms, whatever is set. Changing the delay thus only
// moves the tap and does not wipe the echoes still sounding.
struct EchoState : UnitState
{
  EchoState() : UnitState(kEchoParameters, 5) {}

  void process(const float* in, float* out, unsigned frames, size_t channels, int rate) override
  {
    // The line holds what comes back: the input plus its own echo, both
    // times the decay, so each return is one decay quieter.
    lines.reserve(channels, size_t(5.0 * rate) + 1);
    // Milliseconds to frames: 500 ms at 48000 Hz is 24000. The lower bound of 1 keeps the tap off
    // the slot about to be written.
    const size_t delay = std::clamp<size_t>(size_t(std::lround(parameters[0] * rate / 1000.0)), 1, lines.length - 1);
    const float decay = parameters[1], dry = parameters[3], wet = parameters[4];
    for (unsigned frame = 0; frame < frames; ++frame)
    {
      for (size_t channel = 0; channel < channels; ++channel)
      {
        const float x = in[frame * channels + channel];
        // Read before the write, which feeds it back. With decay 0.5 a single sample of 1 stores
        // 0.5; when that returns 0.25 is stored, then 0.125. A decay of 1 repeats without fading.
        const float returning = lines.tap(channel, delay);
        lines.write(channel, decay * (x + returning));
        out[frame * channels + channel] = dry * x + wet * returning;
      }
      lines.advance();
    }
  }
  void clear() override { lines.clear(); }

  DelayLines lines;
};

// ---- Distortion ----

DSPParameterDesc kDistortionParameters[] = {
  {0.0f, 1.0f, 0.5f, "Level", "", "Distortion amount."},
};

// Bends each sample on its own, without memory of earlier ones, so channels need no separate
// treatment.
struct DistortionState : UnitState
{
  DistortionState() : UnitState(kDistortionParameters, 1) {}

  void process(const float* in, float* out, unsigned frames, size_t channels, int) override
  {
    // A level of 1 would divide by zero on the next line.
    const float level = std::min(parameters[0], 0.999f);
    // k sets how hard the curve bends. Level 0 gives k = 0 and leaves the sound unchanged; level
    // 0.5 gives k = 2, which lifts 0.5 to 1.5 / 2 = 0.75. Inputs of 1 and -1 map to themselves at
    // any level.
    const float k = 2.0f * level / (1.0f - level);
    for (size_t i = 0; i < size_t(frames) * channels; ++i)
      out[i] = (1.0f + k) * in[i] / (1.0f + k * std::fabs(in[i]));
  }
  void clear() override {}
};

// ---- Chorus ----

DSPParameterDesc kChorusParameters[] = {
  {0.0f, 1.0f, 0.5f, "Dry mix", "", "Volume of the original signal."},
  {0.0f, 1.0f, 0.5f, "Wet mix tap 1", "", "Volume of the first tap."},
  {0.0f, 1.0f, 0.5f, "Wet mix tap 2", "", "Volume of the second tap (120 degrees on)."},
  {0.0f, 1.0f, 0.5f, "Wet mix tap 3", "", "Volume of the third tap (240 degrees on)."},
  {0.1f, 100.0f, 40.0f, "Delay", "ms", "Delay of the taps."},
  {0.0f, 20.0f, 0.8f, "Rate", "Hz", "Speed of the sweep."},
  {0.0f, 1.0f, 0.03f, "Depth", "", "Share of the delay the sweep moves."},
};

// Mixes the input with three delayed copies whose delays swing a third of a cycle apart.
struct ChorusState : UnitState
{
  ChorusState() : UnitState(kChorusParameters, 7) {}

  void process(const float* in, float* out, unsigned frames, size_t channels, int rate) override
  {
    // The longest delay of 100 ms at full depth swings up to 200 ms, hence 0.2 s of room; the
    // spare frames serve the interpolation.
    lines.reserve(channels, size_t(0.2 * rate) + 2);
    // The defaults at 48000 Hz give 1920 frames with a depth of 0.03, so each tap moves between
    // about 1862 and 1978 frames.
    const double delay = parameters[4] * rate / 1000.0, depth = parameters[6];
    const double step = parameters[5] / rate;
    for (unsigned frame = 0; frame < frames; ++frame)
    {
      for (size_t channel = 0; channel < channels; ++channel)
        lines.write(channel, in[frame * channels + channel]);
      for (size_t channel = 0; channel < channels; ++channel)
      {
        float sum = parameters[0] * in[frame * channels + channel];
        for (int tap = 0; tap < 3; ++tap)
        {
          const double sweep = std::sin(2.0 * std::numbers::pi * (phase + tap / 3.0));
          // Full depth would swing the delay down to 0, but a tap needs at least 1. The upper
          // bound leaves one older frame for tapAt to blend with.
          const double at = std::clamp(delay * (1.0 + depth * sweep), 1.0, double(lines.length - 2));
          sum += parameters[size_t(1 + tap)] * lines.tapAt(channel, at);
        }
        out[frame * channels + channel] = sum;
      }
      lines.advance();
      // Moves once per frame, so all channels follow the same sweep. Wrapping to below 1 stops the
      // phase from growing and losing precision over a long run.
      phase = std::fmod(phase + step, 1.0);
    }
  }
  // The sweep restarts too, so a reset unit answers the same input with the same output.
  void clear() override
  {
    lines.clear();
    phase = 0;
  }

  DelayLines lines;
  double phase = 0;   // of the sweep, 0..1
};

// ---- SFX reverb ----

DSPParameterDesc kSfxReverbParameters[] = {
  {-10000.0f, 0.0f, 0.0f, "Dry Level", "mB", "Level of the original signal."},
  {-10000.0f, 0.0f, -10000.0f, "Room", "mB", "Room effect level at mid frequencies."},
  {-10000.0f, 0.0f, 0.0f, "Room HF", "mB", "Room effect level at high frequencies."},
  {0.1f, 20.0f, 1.0f, "Decay Time", "s", "Reverberation decay time at mid frequencies."},
  {0.1f, 2.0f, 0.5f, "Decay HF Ratio", "", "High-frequency to mid-frequency decay time ratio."},
  {-10000.0f, 1000.0f, -10000.0f, "Reflections", "mB", "Early reflections level relative to room effect."},
  {0.0f, 0.3f, 0.02f, "Reflect Delay", "s", "Initial reflection delay time."},
  {-10000.0f, 2000.0f, 0.0f, "Reverb", "mB", "Late reverberation level relative to room effect."},
  {0.0f, 0.1f, 0.04f, "Reverb Delay", "s", "Late reverberation delay relative to the first reflection."},
  {0.0f, 100.0f, 100.0f, "Diffusion", "%", "Echo density in the late reverberation decay."},
  {0.0f, 100.0f, 100.0f, "Density", "%", "Modal density in the late reverberation decay."},
  {20.0f, 20000.0f, 5000.0f, "HF Reference", "Hz", "Reference high frequency."},
  {-10000.0f, 0.0f, 0.0f, "Room LF", "mB", "Room effect level at low frequencies."},
  {20.0f, 10000.0f, 250.0f, "LF Reference", "Hz", "Reference low frequency."},
};
// Rows are looked up by the SFXREVERB_ indices, so their order matters as well; this checks only
// the number.
static_assert(std::size(kSfxReverbParameters) == SFXREVERB_PARAMETER_COUNT);

// The filtered input goes into one delay line that is tapped twice: an early tap is heard as the
// reflections, a later one feeds four parallel combs that form the tail. Each channel has its own
// history and does not mix with the others.
struct SfxReverbState : UnitState
{
  SfxReverbState() : UnitState(kSfxReverbParameters, SFXREVERB_PARAMETER_COUNT) {}

  // Comb lengths at 44.1 kHz: mutually prime, so their echoes do not line up.
  static constexpr int kCombFrames[4] = {1116, 1188, 1277, 1356};

  void process(const float* in, float* out, unsigned frames, size_t channels, int rate) override
  {
    // Buffers depend only on rate and channel count, so parameter changes leave the running tail
    // intact.
    if (rate != madeForRate || channels != madeForChannels)
    {
      madeForRate = rate;
      madeForChannels = channels;
      // The two delays can add up to 0.3 + 0.1 = 0.4 s; the rest is margin.
      input.reserve(channels, size_t(0.41 * rate) + 1);
      // Lengths are scaled to the mixer rate: 1116 at 48000 Hz becomes 1214, plus 1, so that comb
      // returns after 1215 frames.
      for (int comb = 0; comb < 4; ++comb)
        combs[size_t(comb)].reserve(channels, size_t(kCombFrames[comb]) * size_t(rate) / 44100 + 1);
      damping.assign(channels, 0.0f);
    }
    const double dry = gainOfMillibels(parameters[SFXREVERB_DRYLEVEL]);
    const double room = gainOfMillibels(parameters[SFXREVERB_ROOM]);
    const double highs = gainOfMillibels(parameters[SFXREVERB_ROOMHF]);
    const double reflections = room * gainOfMillibels(parameters[SFXREVERB_REFLECTIONSLEVEL]);
    // The quarter averages the four combs that are summed below.
    const double late = room * gainOfMillibels(parameters[SFXREVERB_REVERBLEVEL]) * 0.25;
    // At least one frame, because a tap at delay 0 is not allowed.
    const size_t reflectionsDelay = std::max<size_t>(1, size_t(parameters[SFXREVERB_REFLECTIONSDELAY] * rate));
    // The late delay counts from the first reflection: 0.02 s and 0.04 s at 48000 Hz tap at about
    // 960 and 2880 frames. The cap keeps the tap inside the line.
    const size_t lateDelay =
      std::min(input.length - 1, reflectionsDelay + size_t(parameters[SFXREVERB_REVERBDELAY] * rate));
    const double decay = parameters[SFXREVERB_DECAYTIME];
    // A one-pole low-pass at the HF reference, mixed back by the room HF level.
    const float pole = float(std::exp(-2.0 * std::numbers::pi * parameters[SFXREVERB_HFREFERENCE] / rate));
    // Each comb's gain is chosen so that its loops over the decay time multiply to 0.001, a fall
    // of 60 dB. Longer combs loop less often and need a smaller gain. For 1215 frames, 1 s and
    // 48000 Hz it is about 0.84.
    double feedback[4];
    for (int comb = 0; comb < 4; ++comb)
      feedback[comb] = std::pow(10.0, -3.0 * double(combs[size_t(comb)].length - 1) / (decay * rate));
    for (unsigned frame = 0; frame < frames; ++frame)
    {
      for (size_t channel = 0; channel < channels; ++channel)
      {
        const float x = in[frame * channels + channel];
        damping[channel] = (1.0f - pole) * x + pole * damping[channel];
        // With highs at 1 the input passes unchanged, with 0 only its low-passed part remains, and
        // values between blend the two.
        input.write(channel, float(highs * x + (1.0 - highs) * damping[channel]));
        const float early = input.tap(channel, reflectionsDelay);
        const float feed = input.tap(channel, lateDelay);
        double sum = 0;
        for (int comb = 0; comb < 4; ++comb)
        {
          DelayLines& line = combs[size_t(comb)];
          // The oldest frame in the line, read before the write because it is fed back into it.
          const float back = line.tap(channel, line.length - 1);
          line.write(channel, float(feed + feedback[comb] * back));
          sum += back;
        }
        out[frame * channels + channel] = float(dry * x + reflections * early + late * sum);
      }
      // All lines step together, and only once every channel of the frame has been written.
      input.advance();
      for (DelayLines& line : combs)
        line.advance();
    }
  }
  void clear() override
  {
    input.clear();
    for (DelayLines& line : combs)
      line.clear();
    std::fill(damping.begin(), damping.end(), 0.0f);
  }

  int madeForRate = 0;
  size_t madeForChannels = 0;
  DelayLines input;   // the damped wet input
  std::array<DelayLines, 4> combs;
  std::vector<float> damping;
};

// ---- The kit callbacks, one set for all ----

template <class State>
Result create(DSPState* state)
{
  // Default construction is enough here, as these states name their own parameter tables.
  state->plugindata = new State;
  return OK;
}

// The filters need constructor arguments, so they cannot use the template above.
Result createLowPass(DSPState* state)
{
  state->plugindata = new BiquadState(false, kLowPassParameters);
  return OK;
}

Result createHighPass(DSPState* state)
{
  state->plugindata = new BiquadState(true, kHighPassParameters);
  return OK;
}

Result release(DSPState* state)
{
  delete static_cast<UnitState*>(state->plugindata);
  state->plugindata = nullptr;
  return OK;
}

Result reset(DSPState* state)
{
  stateOf(state).clear();
  return OK;
}

Result setParameter(DSPState* state, int index, float value)
{
  // DSP::setParameter has already checked index and range, so the value is simply stored. No
  // getparameter callback is set, so DSP::getParameter reports its own copy of it.
  stateOf(state).parameters[size_t(index)] = value;
  return OK;
}

// The rate is asked for on each block, so a state notices a change and rebuilds what depends on
// it. The channel count passed on is also the stride of both buffers.
Result read(DSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
  // Inside the graph a unit sees as many channels in as out.
  stateOf(state).process(in, out, length, size_t(std::min(inChannels, outChannels)), mixerRate(state));
  return OK;
}

// One row per effect; parameterCount must match the length of the table that parameters points to.
struct BuiltIn
{
  DSPType type;
  const char* name;
  DSPCreateCallback create;
  DSPParameterDesc* parameters;
  int parameterCount;
};

const BuiltIn kBuiltIns[] = {
  {DSP_TYPE_LOWPASS, "Lowpass", createLowPass, kLowPassParameters, 2},
  {DSP_TYPE_HIGHPASS, "Highpass", createHighPass, kHighPassParameters, 2},
  {DSP_TYPE_ECHO, "Echo", create<EchoState>, kEchoParameters, 5},
  {DSP_TYPE_DISTORTION, "Distortion", create<DistortionState>, kDistortionParameters, 1},
  {DSP_TYPE_CHORUS, "Chorus", create<ChorusState>, kChorusParameters, 7},
  {DSP_TYPE_SFXREVERB, "SFX Reverb", create<SfxReverbState>, kSfxReverbParameters, SFXREVERB_PARAMETER_COUNT},
};

}  // namespace

bool builtInUnitDescription(DSPType type, DSPDescription* description)
{
  for (const BuiltIn& builtIn : kBuiltIns)
  {
    // For a type without a row the caller's description stays untouched and the result is false.
    if (builtIn.type != type)
      continue;
    *description = {};
    // The description was just zeroed, so the byte left out here ends the name.
    std::strncpy(description->name, builtIn.name, sizeof description->name - 1);
    description->create = builtIn.create;
    description->release = release;
    description->reset = reset;
    description->read = read;
    description->numparameters = builtIn.parameterCount;
    description->paramdesc = builtIn.parameters;
    description->setparameter = setParameter;
    return true;
  }
  return false;
}

void reverbPropertiesToParameters(const ReverbProperties& properties, float parameters[SFXREVERB_PARAMETER_COUNT])
{
  // The order must match the SFXREVERB_ indices and the rows of kSfxReverbParameters, because the
  // loop below pairs them by position.
  const float values[SFXREVERB_PARAMETER_COUNT] = {
    -10000.0f,   // the 3D reverb adds only its wet sound: the dry path runs through the groups
    float(properties.Room),
    float(properties.RoomHF),
    properties.DecayTime,
    properties.DecayHFRatio,
    float(properties.Reflections),
    properties.ReflectionsDelay,
    float(properties.Reverb),
    properties.ReverbDelay,
    properties.Diffusion,
    properties.Density,
    properties.HFReference,
    float(properties.RoomLF),
    properties.LFReference,
  };
  // Out-of-range properties are pulled to the nearest limit, since DSP::setParameter would refuse
  // them: a Reflections value of 3000 becomes 1000.
  for (int i = 0; i < SFXREVERB_PARAMETER_COUNT; ++i)
    parameters[i] = std::clamp(values[i], kSfxReverbParameters[i].min, kSfxReverbParameters[i].max);
}

}  // namespace ksound
