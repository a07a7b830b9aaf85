// Voice slots behind Channel handles: allocation, ending (END callbacks),
// the 3D values and virtual voices that update() computes.
#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ksound {
namespace {

Vector minus(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The operand order sets the sign: up (0, 1, 0) with forward (0, 0, 1) gives (1, 0, 0), and
// swapping them gives (-1, 0, 0). update3D takes its left and right from this.
Vector cross(const Vector& a, const Vector& b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

// Resolves a handle to its slot, or null once the handle is stale. Slots are reused, so the
// generation must match as well as the index; endVoice and freeVoice raise it when a voice ends.
System::Voice* System::voiceOf(const Channel& channel)
{
  if (channel.system_ != this || channel.slot_ < 0 || size_t(channel.slot_) >= voices_.size())
    return nullptr;
  Voice& voice = voices_[size_t(channel.slot_)];
  return voice.inUse && voice.generation == channel.generation_ ? &voice : nullptr;
}

void System::journal(const char* call)
{
  if (callJournal_)
    callJournal_->push_back(call);
}

void System::setCallJournal(std::vector<std::string>* journal)
{
  std::lock_guard<std::recursive_mutex> guard(lock_);
  callJournal_ = journal;
}

// Takes the first slot that holds no voice, else the stopped voice whose tail ends soonest: with
// tails ending at clocks 5000 and 4200, the second is cut. Voices in use are not stolen, so the
// call fails when they fill the slots. It takes no lock itself; playSound and playDSP hold lock_
// around it.
Result System::allocateVoice(int* slot)
{
  int chosen = -1;
  for (size_t i = 0; i < voices_.size(); ++i)
  {
    const Voice& voice = voices_[i];
    if (!holdsVoice(voice))
    {
      chosen = int(i);
      break;
    }
    if (!voice.inUse && (chosen < 0 || voice.tailEndClock < voices_[size_t(chosen)].tailEndClock))
      chosen = int(i);
  }
  if (chosen < 0)
    return ERR_CHANNEL_ALLOC;
  freeVoice(chosen);   // cuts the tail of a stopped voice
  Voice& voice = voices_[size_t(chosen)];
  // The reset below would put the generation back to its initial value and let old handles match
  // the new voice, so it is carried over.
  uint32_t generation = voice.generation;
  voice = Voice{};
  voice.generation = generation;
  voice.inUse = true;
  *slot = chosen;
  return OK;
}

// Moves the voice's output to another group and keeps its reverb send. Needs voice.unit to be set
// already.
void System::attachToGroup(int slot, ChannelGroup* group)
{
  Voice& voice = voices_[size_t(slot)];
  // Loops over a copy, so that disconnect may change outputs_ meanwhile.
  for (DSPConnection* connection : std::vector<DSPConnection*>(voice.unit->outputs_))
    if (connection != voice.reverbSend)
      disconnect(connection);
  voice.group = group;
  connect(group->mixTarget_, voice.unit);
}

void System::setVoicePaused(Voice& voice, bool paused)
{
  if (paused == voice.paused)
    return;
  voice.paused = paused;
  if (voice.stopping)
    return;   // ended at its end clock: its stop tail plays on as it is
  // A resume ramps up from the level the tail reached (0 once it is over);
  // a voice never heard, as one played paused, starts at its full level.
  if (paused)
    beginTail(voice);
  else
    voice.fadingOut = false;
}

// Starts a fade from the present position. A voice not yet heard, or already at level zero, has
// nothing to fade and gets no tail.
void System::beginTail(Voice& voice)
{
  voice.fadingOut = voice.heard && voice.fade > 0.0f;
  voice.tailPosition = voice.position;
}

void System::beginStopTail(Voice& voice, uint64_t clock)
{
  // A paused voice fades on through its pause tail, if it still has one.
  if (!voice.paused)
    beginTail(voice);
  // Without a tail to play, stopping stays false, and endVoice then frees the slot at once.
  voice.stopping = voice.fadingOut;
  // Rounded up, so a fade that ends partway through a frame still gets that whole frame.
  voice.tailEndClock = clock + uint64_t(std::ceil(double(rate_) * kFadeSeconds));
}

// Claims a slot, rewinds a stream played before, then wires a new unit into the master group. The
// channel index is ignored: allocateVoice picks the slot.
Result System::playSound(ChannelIndex, Sound* sound, bool paused, Channel* channel)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::playSound");
  if (!sound || !channel)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!initialised_)
    return ERR_NOTREADY;
  if (sound->openState_ != OPENSTATE_READY)
    return ERR_NOTREADY;
  // A stream has one read position: a stopped voice's tail still reading
  // it would take the new play's frames.
  if (sound->isStream())
    for (size_t i = 0; i < voices_.size(); ++i)
      if (!voices_[i].inUse && voices_[i].sound == sound)
        freeVoice(int(i));
  int slot = -1;
  Result result = allocateVoice(&slot);
  if (result != OK)
    return result;
  if (sound->isStream() && sound->played_)
  {
    result = sound->seekStream(0);
    if (result != OK)
    {
      // The slot has no unit or source yet and no handle was given out, so clearing inUse undoes
      // the allocation without touching lingeringVoices_.
      voices_[size_t(slot)].inUse = false;
      return result;
    }
  }
  sound->played_ = true;
  Voice& voice = voices_[size_t(slot)];
  voice.sound = sound;
  voice.frequency = float(sound->rate_);
  voice.mode = sound->mode_;
  voice.paused = paused;
  voice.unit = newUnit(DSP_TYPE_UNKNOWN, "Channel");
  voice.unit->voice_ = slot;
  attachToGroup(slot, master_);
  *channel = Channel(this, slot, voice.generation);
  return OK;
}

Result System::playDSP(ChannelIndex, DSP* dsp, bool paused, Channel* channel)
{
  if (!dsp || !channel)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!initialised_)
    return ERR_NOTREADY;
  int slot = -1;
  Result result = allocateVoice(&slot);
  if (result != OK)
    return result;
  Voice& voice = voices_[size_t(slot)];
  voice.source = dsp;
  // Counts the voices fed by this unit; freeVoice takes the count back when the slot is released,
  // not when a tail starts.
  ++dsp->sourceOfVoices_;
  voice.frequency = float(rate_);
  voice.paused = paused;
  voice.unit = newUnit(DSP_TYPE_UNKNOWN, "Channel");
  voice.unit->voice_ = slot;
  attachToGroup(slot, master_);
  *channel = Channel(this, slot, voice.generation);
  return OK;
}

// Paused and virtual voices count as playing; ended voices and lingering tails do not.
Result System::getChannelsPlaying(int* count)
{
  std::lock_guard<std::recursive_mutex> guard(lock_);
  *count = int(std::count_if(voices_.begin(), voices_.end(),
                             [](const Voice& voice) { return voice.inUse && !voice.ended; }));
  return OK;
}

// Ends a voice and reports END. With fadeOut, a voice that still has a tail gives up its handle
// but keeps its slot until the tail is over; otherwise the slot is freed at once. On a slot that
// is already just a tail, fadeOut lets it play on and no fadeOut cuts it.
void System::endVoice(int slot, bool fadeOut)
{
  Voice& voice = voices_[size_t(slot)];
  if (!voice.inUse)
  {
    if (!fadeOut)
      freeVoice(slot);
    return;
  }
  // Ended already: at its end clock (its tail began there) or run out.
  const bool sounding = !voice.ended;
  const uint32_t generation = voice.generation;
  // Set before the callback, so getChannelsPlaying called from there no longer counts this voice.
  voice.ended = true;
  if (voice.callback)
  {
    Channel handle(this, slot, voice.generation);
    voice.callback(&handle, CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    // The callback may have freed the slot and even started a new voice in it. inUse would then be
    // true again, and the generation alone tells the two apart.
    if (!voice.inUse || voice.generation != generation)
      return;   // the callback stopped it itself
  }
  if (fadeOut && sounding)
    beginStopTail(voice, dspClock_);
  if (fadeOut && voice.stopping && voice.fadingOut)
  {
    voice.inUse = false;
    // Handles go stale here while the tail still sounds. freeVoice raises the number again: a
    // voice of generation 7 lingers as 8, and the slot's next voice gets 9.
    ++voice.generation;
    ++lingeringVoices_;
    return;
  }
  freeVoice(slot);
}

void System::freeVoice(int slot)
{
  Voice& voice = voices_[size_t(slot)];
  if (!holdsVoice(voice))
    return;
  // A held slot that is not in use is a lingering tail, counted by endVoice.
  if (!voice.inUse)
    --lingeringVoices_;
  if (voice.unit)
    destroyUnit(voice.unit);
  if (voice.source)
    --voice.source->sourceOfVoices_;
  uint32_t generation = voice.generation + 1;
  voice = Voice{};
  voice.generation = generation;
}

// Releases slots whose stop tail has faded out or passed its end clock. The lingering count spares
// the scan when there are no tails.
void System::freeFinishedTails()
{
  if (lingeringVoices_ == 0)
    return;
  const uint64_t clock = dspClock_;
  for (size_t slot = 0; slot < voices_.size(); ++slot)
  {
    const Voice& voice = voices_[slot];
    if (!voice.inUse && voice.stopping && (!voice.fadingOut || voice.tailEndClock <= clock))
      freeVoice(int(slot));
  }
}

// Multiplies the volumes up the parent chain: 0.5 inside 0.8 gives 0.4, and a null group gives 1.
// Mute is not included; groupMuted answers that.
float System::groupVolume(const ChannelGroup* group) const
{
  float volume = 1.0f;
  for (; group; group = group->parent_)
    volume *= group->volume_;
  return volume;
}

float System::groupPitch(const ChannelGroup* group) const
{
  float pitch = 1.0f;
  for (; group; group = group->parent_)
    pitch *= group->pitch_;
  return pitch;
}

bool System::groupMuted(const ChannelGroup* group) const
{
  for (; group; group = group->parent_)
    if (group->mute_)
      return true;
  return false;
}

// A null vector leaves the stored one as it is. New values reach 3D voices at the next update().
Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
  if (listener != 0)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (position)
    listenerPosition_ = *position;
  if (velocity)
    listenerVelocity_ = *velocity;
  if (forward)
    listenerForward_ = *forward;
  if (up)
    listenerUp_ = *up;
  return OK;
}

Result System::get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward, Vector* up)
{
  if (listener != 0)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (position)
    *position = listenerPosition_;
  if (velocity)
    *velocity = listenerVelocity_;
  if (forward)
    *forward = listenerForward_;
  if (up)
    *up = listenerUp_;
  return OK;
}

Result System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
  // A zero distancefactor would make the speed of sound zero, which update3D divides by. Rejected
  // settings leave all three values unchanged.
  if (dopplerscale < 0 || distancefactor <= 0 || rolloffscale < 0)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  dopplerScale_ = dopplerscale;
  distanceFactor_ = distancefactor;
  rolloffScale_ = rolloffscale;
  return OK;
}

// Computes gain, pan and Doppler pitch from the current listener. The rolloff callback runs with
// lock_ held by update(), and its result is used unclamped.
void System::update3D(int slot)
{
  Voice& voice = voices_[size_t(slot)];
  Vector offset = minus(voice.position3D, listenerPosition_);
  float distance = std::sqrt(dot(offset, offset));
  if (rolloffCallback_)
  {
    Channel handle(this, slot, voice.generation);
    voice.rolloffGain = rolloffCallback_(&handle, distance);
  }
  else
  {
    // Inverse rolloff: full volume inside the minimum distance, held at the
    // maximum distance.
    float clamped = std::clamp(distance, voice.minDistance, std::max(voice.minDistance, voice.maxDistance));
    // With minimum distance 1, rolloff scale 1 and a source at 5, the gain is 1 / (1 + 4) = 0.2.
    voice.rolloffGain = voice.minDistance / (voice.minDistance + rolloffScale_ * (clamped - voice.minDistance));
  }
  Vector right = cross(listenerUp_, listenerForward_);
  float rightLength = std::sqrt(dot(right, right));
  // Ranges from -1 to 1. With right (1, 0, 0), an offset of (3, 0, 4) gives 3 / 5 = 0.6. A source
  // at the listener, or up parallel to forward, has no direction and is centred.
  float pan = distance > 0 && rightLength > 0 ? dot(offset, right) / (distance * rightLength) : 0.0f;
  // Spread narrows the pan: 90 degrees turns 0.6 into 0.3, and 180 or more centres it.
  voice.pan3D = pan * std::max(0.0f, 1.0f - voice.spread / 180.0f);
  // Doppler: the speeds of source and listener along the line between them
  // shift the pitch, up while they close in and down while they part;
  // 340 m/s speed of sound, in distance units. Both speeds are measured
  // along the direction from the source to the listener: a source moving
  // that way raises the pitch, a listener moving that way lowers it.
  float speedOfSound = 340.0f * distanceFactor_;
  if (distance > 0 && voice.dopplerLevel > 0 && dopplerScale_ > 0)
  {
    float scale = voice.dopplerLevel * dopplerScale_;
    Vector towardsListener = minus(listenerPosition_, voice.position3D);
    float listenerSpeed = dot(listenerVelocity_, towardsListener) / distance * scale;
    float sourceSpeed = dot(voice.velocity3D, towardsListener) / distance * scale;
    // Capping both speeds at 90% of the speed of sound keeps the numerator and divisor below
    // positive.
    listenerSpeed = std::min(listenerSpeed, speedOfSound * 0.9f);
    sourceSpeed = std::min(sourceSpeed, speedOfSound * 0.9f);
    // At 340 units per second, a source closing in at 34 gives 340 / 306, about 1.11; a listener
    // closing in at 34 counts as -34 and gives 374 / 340 = 1.1.
    voice.dopplerPitch = (speedOfSound - listenerSpeed) / (speedOfSound - sourceSpeed);
  }
  else
    voice.dopplerPitch = 1.0f;
}

// Ranks the active voices and makes those beyond softwareChannels_ virtual: with 40 active and 32
// channels, ranks 32 to 39. Paused voices take part too.
void System::assignVirtualVoices()
{
  std::vector<int> active;
  for (size_t slot = 0; slot < voices_.size(); ++slot)
    if (voices_[slot].inUse && !voices_[slot].ended)
      active.push_back(int(slot));
  auto audibility = [this](const Voice& voice) {
    return voice.volume * groupVolume(voice.group) * distanceGain(voice);
  };
  // Lower priority numbers come first, then louder voices. The stable sort keeps equals in slot
  // order, so they do not swap between updates.
  std::stable_sort(active.begin(), active.end(), [&](int a, int b) {
    const Voice& first = voices_[size_t(a)];
    const Voice& second = voices_[size_t(b)];
    if (first.priority != second.priority)
      return first.priority < second.priority;
    return audibility(first) > audibility(second);
  });
  for (size_t rank = 0; rank < active.size(); ++rank)
    voices_[size_t(active[rank])].isVirtual = rank >= size_t(softwareChannels_);
}

// Refreshes the 3D values, then ranks the voices, since the ranking uses distance gain. Voices
// found ended get their END callback here, on the calling thread.
Result System::update()
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::update");
  std::vector<std::pair<int, uint32_t>> ended;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (size_t slot = 0; slot < voices_.size(); ++slot)
    {
      Voice& voice = voices_[slot];
      if (voice.inUse && !voice.ended && (voice.mode & MODE_3D))
        update3D(int(slot));
      if (voice.inUse && voice.ended)
        ended.emplace_back(int(slot), voice.generation);
    }
    assignVirtualVoices();
  }
  // Called without lock_ held. The exchange clears the flag first, so a change arriving during the
  // callback is reported by the next update.
  if (deviceListChanged_.exchange(false) && callback_)
    callback_(this, SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
  for (auto [slot, generation] : ended)
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Voice& voice = voices_[size_t(slot)];
    // The lock was released since the list was made, so the voice may have been stopped or its
    // slot reused by now.
    if (voice.inUse && voice.generation == generation)
      endVoice(slot, true);
  }
  return OK;
}

}  // namespace ksound
