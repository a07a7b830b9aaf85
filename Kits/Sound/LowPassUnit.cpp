/*
 * Filters each channel with a two-pole low-pass whose memory carries over from one block to the
 * next. Setting a parameter only stores the value; the next read notices the change and recomputes
 * the coefficients before filtering. Each unit instance keeps its settings, coefficients and
 * history in one heap object, made by create and freed by release.
 */
#include "Kits/Sound/LowPassUnit.h"

#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace ksound {
namespace {

DSPParameterDesc kParameters[] = {
  {10.0f, 22000.0f, 5000.0f, "Cutoff freq", "Hz", "Frequency above which the sound is cut."},
  {1.0f, 10.0f, 1.0f, "Resonance", "", "Resonance at the cutoff frequency."},
};

// A biquad (direct form I) with the cookbook's low-pass coefficients.
struct LowPassState
{
  float cutoff = 5000.0f;
  float q = 1.0f;
  // Zero matches no real output rate, so the first read computes the coefficients.
  int coefficientRate = 0;
  float coefficientCutoff = 0, coefficientQ = 0;
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  std::vector<double> history;   // x1, x2, y1, y2 per channel
};

LowPassState& stateOf(DSPState* state)
{
  return *static_cast<LowPassState*>(state->plugindata);
}

void updateCoefficients(LowPassState& filter, int rate)
{
  if (filter.coefficientRate == rate && filter.coefficientCutoff == filter.cutoff && filter.coefficientQ == filter.q)
    return;
  // Keeps the cutoff below half the rate, where the sine would reach zero and then turn negative:
  // at 32000 Hz, a cutoff of 22000 becomes 15680.
  const double nyquistSafe = std::min<double>(filter.cutoff, 0.49 * rate);
  const double omega = 2.0 * std::numbers::pi * nyquistSafe / rate;
  const double alpha = std::sin(omega) / (2.0 * filter.q);
  const double cosine = std::cos(omega);
  // Dividing everything by a0 here spares the sample loop a division. For 12000 Hz at a rate of
  // 48000 and Q 1, alpha is 0.5 and a0 1.5, giving b0 = b2 = a2 = 1/3, b1 = 2/3 and a1 = 0 but for
  // rounding.
  const double a0 = 1.0 + alpha;
  filter.b0 = (1.0 - cosine) / 2.0 / a0;
  filter.b1 = (1.0 - cosine) / a0;
  filter.b2 = filter.b0;
  filter.a1 = -2.0 * cosine / a0;
  filter.a2 = (1.0 - alpha) / a0;
  filter.coefficientRate = rate;
  filter.coefficientCutoff = filter.cutoff;
  filter.coefficientQ = filter.q;
}

Result create(DSPState* state)
{
  state->plugindata = new LowPassState;
  return OK;
}

Result release(DSPState* state)
{
  delete static_cast<LowPassState*>(state->plugindata);
  state->plugindata = nullptr;
  return OK;
}

Result reset(DSPState* state)
{
  // Only the past samples are cleared; cutoff, resonance and coefficients stay.
  std::fill(stateOf(state).history.begin(), stateOf(state).history.end(), 0.0);
  return OK;
}

// Every index other than LOWPASS_CUTOFF sets the resonance.
Result setParameter(DSPState* state, int index, float value)
{
  (index == LOWPASS_CUTOFF ? stateOf(state).cutoff : stateOf(state).q) = value;
  return OK;
}

Result read(DSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
  LowPassState& filter = stateOf(state);
  System* system = nullptr;
  state->instance->getSystemObject(&system);
  int rate = 48000;
  system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
  updateCoefficients(filter, rate);
  const size_t channels = size_t(std::min(inChannels, outChannels));
  // An unchanged channel count leaves the history as it was, so the filter runs on across block
  // borders without a jump; added channels start from silence.
  filter.history.resize(channels * 4, 0.0);
  for (size_t channel = 0; channel < channels; ++channel)
  {
    double* h = &filter.history[channel * 4];
    for (unsigned frame = 0; frame < length; ++frame)
    {
      const double x = in[frame * unsigned(inChannels) + channel];
      const double y = filter.b0 * x + filter.b1 * h[0] + filter.b2 * h[1] - filter.a1 * h[2] - filter.a2 * h[3];
      // The older sample of each pair must be shifted before the newer one is overwritten.
      h[1] = h[0];
      h[0] = x;
      h[3] = h[2];
      h[2] = y;
      out[frame * unsigned(outChannels) + channel] = float(y);
    }
  }
  return OK;
}

}  // namespace

DSPDescription lowPassDescription()
{
  // Zeroing the whole record also ends the name, since the copy below stops one byte short of the
  // array.
  DSPDescription description = {};
  std::strncpy(description.name, "Lowpass", sizeof description.name - 1);
  description.create = create;
  description.release = release;
  description.reset = reset;
  description.read = read;
  description.numparameters = 2;
  description.paramdesc = kParameters;
  description.setparameter = setParameter;
  return description;
}

}  // namespace ksound
