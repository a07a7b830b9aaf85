/*
 * Resolves a handle to its voice under the system's recursive lock, then reads or writes that
 * voice's state. Both macros return from the enclosing method, so the body argument is the rest of
 * the method and the lock lasts until it returns. Setters and stop answer an injected failure
 * before the handle is even looked at. They are journaled once the voice is found but before
 * arguments are checked, so a refused value still leaves a journal entry. A getter with a stale
 * handle leaves its output untouched.
 */
#include "Kits/Sound/Channel.h"

#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"

#include <cmath>
#include <mutex>

namespace ksound {

// Runs body on the handle's voice under the system lock; a stale or empty
// handle answers ERR_INVALID_HANDLE.
#define KSOUND_ON_VOICE(body)                                       \
  if (!system_)                                                     \
    return ERR_INVALID_HANDLE;                                      \
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);     \
  System::Voice* voice = system_->voiceOf(*this);                   \
  if (!voice)                                                       \
    return ERR_INVALID_HANDLE;                                      \
  body

// A voice-changing operation: answers an injected failure, else journals
// its name and runs body on the voice.
#define KSOUND_CHANGE_VOICE(name, body)                             \
  KSOUND_ANSWER_INJECTED_FAILURE("Channel::" name);                 \
  KSOUND_ON_VOICE(system_->journal(name); body)

Result Channel::setChannelGroup(ChannelGroup* group)
{
  // The body is a macro argument: a comma outside parentheses would split it in two, so declare
  // variables one per statement. A null group is refused and does not mean the master group.
  KSOUND_CHANGE_VOICE("setChannelGroup",
    if (!group) return ERR_INVALID_PARAM;
    system_->attachToGroup(slot_, group);
    return OK;)
}

Result Channel::getChannelGroup(ChannelGroup** group)
{
  KSOUND_ON_VOICE(*group = voice->group; return OK;)
}

Result Channel::setPaused(bool paused)
{
  KSOUND_CHANGE_VOICE("setPaused", system_->setVoicePaused(*voice, paused); return OK;)
}

Result Channel::getPaused(bool* paused)
{
  KSOUND_ON_VOICE(*paused = voice->paused; return OK;)
}

Result Channel::setVolume(float volume)
{
  // Negative volumes become 0, but there is no upper limit: 1.5 is stored as 1.5.
  KSOUND_CHANGE_VOICE("setVolume", voice->volume = volume < 0 ? 0 : volume; return OK;)
}

Result Channel::getVolume(float* volume)
{
  KSOUND_ON_VOICE(*volume = voice->volume; return OK;)
}

// For example, -44100 is kept for a decoded sample but stored as 0 for a stream or a unit.
Result Channel::setFrequency(float frequency)
{
  // A decoded sample plays backwards at a negative frequency; a stream (its
  // frames are dropped once played) and a unit's output cannot: they hold.
  KSOUND_CHANGE_VOICE("setFrequency",
    const bool reversible = voice->sound && !voice->sound->isStream();
    voice->frequency = frequency < 0 && !reversible ? 0 : frequency;
    return OK;)
}

Result Channel::getFrequency(float* frequency)
{
  KSOUND_ON_VOICE(*frequency = voice->frequency; return OK;)
}

Result Channel::setPan(float pan)
{
  // Out-of-range values are clamped, not refused: -1.5 becomes -1.
  KSOUND_CHANGE_VOICE("setPan", voice->pan = pan < -1 ? -1 : pan > 1 ? 1 : pan; return OK;)
}

Result Channel::setMute(bool mute)
{
  KSOUND_CHANGE_VOICE("setMute", voice->mute = mute; return OK;)
}

Result Channel::setPriority(int priority)
{
  // Both ends are accepted; 257 is refused and the old priority stays.
  KSOUND_CHANGE_VOICE("setPriority",
    if (priority < 0 || priority > 256) return ERR_INVALID_PARAM;
    voice->priority = priority;
    return OK;)
}

Result Channel::setMode(Mode mode)
{
  // The loop flags and the 2D/3D flags are two exclusive pairs. Naming a flag of a pair clears
  // that pair first, so passing only MODE_3D switches the voice to 3D and keeps its looping. Other
  // bits are only ever added here, not cleared.
  KSOUND_CHANGE_VOICE("setMode",
    if (mode & (MODE_LOOP_OFF | MODE_LOOP_NORMAL)) voice->mode &= ~(MODE_LOOP_OFF | MODE_LOOP_NORMAL);
    if (mode & (MODE_2D | MODE_3D)) voice->mode &= ~(MODE_2D | MODE_3D);
    voice->mode |= mode;
    return OK;)
}

Result Channel::getMode(Mode* mode)
{
  KSOUND_ON_VOICE(*mode = voice->mode; return OK;)
}

Result Channel::setPosition(unsigned position, unsigned postype)
{
  // For a decoded sample of known length the position must lie inside it: with 1000 frames, 999 is
  // accepted and 1000 refused. A length of 0 or below skips the check.
  KSOUND_CHANGE_VOICE("setPosition",
    if (postype != TIMEUNIT_PCM) return ERR_INVALID_PARAM;
    // A unit played as a channel has no position to go to: only the start.
    if (!voice->sound) return position == 0 ? OK : ERR_INVALID_PARAM;
    if (voice->sound->isStream())
    {
      // Seek before touching the voice: if it fails, the buffered window and the position still
      // agree with each other.
      Result result = voice->sound->seekStream(position);
      if (result != OK)
        return result;
      // The buffered frames belong to the old place, so the window is emptied and its start moved
      // to the new frame.
      voice->streamWindow.clear();
      voice->streamWindowStart = position;
    }
    else if (voice->sound->lengthFrames_ > 0 && int64_t(position) >= voice->sound->lengthFrames_)
      return ERR_INVALID_PARAM;
    voice->position = double(position);
    return OK;)
}

Result Channel::getPosition(unsigned* position, unsigned postype)
{
  // A fractional position is cut down to a whole frame: 100.75 answers 100.
  KSOUND_ON_VOICE(if (postype != TIMEUNIT_PCM) return ERR_INVALID_PARAM; *position = unsigned(voice->position); return OK;)
}

Result Channel::setDelay(DelayType type, unsigned hi, unsigned lo)
{
  // hi is widened before the shift, since shifting a 32-bit value by 32 is undefined. With hi = 1
  // and lo = 5 the clock is 4294967301. An unknown type stores nothing.
  KSOUND_CHANGE_VOICE("setDelay",
    uint64_t clock = uint64_t(hi) << 32 | lo;
    switch (type)
    {
      case DELAYTYPE_DSPCLOCK_START: voice->startClock = clock; return OK;
      case DELAYTYPE_DSPCLOCK_END: voice->endClock = clock; return OK;
      case DELAYTYPE_DSPCLOCK_PAUSE: voice->pauseClock = clock; return OK;
    }
    return ERR_INVALID_PARAM;)
}

Result Channel::getDelay(DelayType type, unsigned* hi, unsigned* lo)
{
  // Splits the clock the way setDelay joined it: 4294967301 gives hi = 1 and lo = 5. An unknown
  // type returns before either output is written.
  KSOUND_ON_VOICE(
    uint64_t clock = 0;
    switch (type)
    {
      case DELAYTYPE_DSPCLOCK_START: clock = voice->startClock; break;
      case DELAYTYPE_DSPCLOCK_END: clock = voice->endClock; break;
      case DELAYTYPE_DSPCLOCK_PAUSE: clock = voice->pauseClock; break;
      default: return ERR_INVALID_PARAM;
    }
    *hi = unsigned(clock >> 32);
    *lo = unsigned(clock & 0xFFFFFFFFu);
    return OK;)
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
  // A null pointer leaves that value as it was, so position and velocity can be updated
  // separately.
  KSOUND_CHANGE_VOICE("set3DAttributes",
    if (position) voice->position3D = *position;
    if (velocity) voice->velocity3D = *velocity;
    return OK;)
}

Result Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
  // Both distances are checked before either is stored, so a refused call cannot leave a mixed
  // pair. Equal distances are accepted.
  KSOUND_CHANGE_VOICE("set3DMinMaxDistance",
    if (mindistance < 0 || maxdistance < mindistance) return ERR_INVALID_PARAM;
    voice->minDistance = mindistance;
    voice->maxDistance = maxdistance;
    return OK;)
}

Result Channel::get3DMinMaxDistance(float* mindistance, float* maxdistance)
{
  KSOUND_ON_VOICE(*mindistance = voice->minDistance; *maxdistance = voice->maxDistance; return OK;)
}

Result Channel::get3DPanLevel(float* level)
{
  KSOUND_ON_VOICE(*level = voice->panLevel; return OK;)
}

Result Channel::get3DSpread(float* angle)
{
  KSOUND_ON_VOICE(*angle = voice->spread; return OK;)
}

Result Channel::set3DPanLevel(float level)
{
  // Refused when out of range, unlike setPan, which clamps: 1.2 leaves the old level in place.
  KSOUND_CHANGE_VOICE("set3DPanLevel",
    if (level < 0 || level > 1) return ERR_INVALID_PARAM;
    voice->panLevel = level;
    return OK;)
}

Result Channel::set3DSpread(float angle)
{
  KSOUND_CHANGE_VOICE("set3DSpread",
    if (angle < 0 || angle > 360) return ERR_INVALID_PARAM;
    voice->spread = angle;
    return OK;)
}

Result Channel::set3DDopplerLevel(float level)
{
  KSOUND_CHANGE_VOICE("set3DDopplerLevel",
    if (level < 0 || level > 5) return ERR_INVALID_PARAM;
    voice->dopplerLevel = level;
    return OK;)
}

Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
{
  // 2000 millibels is a factor of ten in amplitude: Room 0 gives a send of 1.0, -2000 gives 0.1,
  // and -10000 or less gives exactly 0. The connection is made only at the first audible send.
  // Later calls reuse it, and silence sets its mix to 0 instead of disconnecting it.
  KSOUND_CHANGE_VOICE("setReverbProperties",
    if (!properties) return ERR_INVALID_PARAM;
    voice->reverb = *properties;
    // The send into the global reverb, at the room level (millibels).
    float send = properties->Room <= -10000 ? 0.0f : std::pow(10.0f, float(properties->Room) / 2000.0f);
    if (send > 0 && !voice->reverbSend)
      voice->reverbSend = system_->connect(system_->sfxReverb_, voice->unit);
    if (voice->reverbSend)
      voice->reverbSend->mix_ = send;
    return OK;)
}

Result Channel::getReverbProperties(ReverbChannelProperties* properties)
{
  KSOUND_ON_VOICE(*properties = voice->reverb; return OK;)
}

Result Channel::setUserData(void* data)
{
  KSOUND_CHANGE_VOICE("setUserData", voice->userData = data; return OK;)
}

Result Channel::getUserData(void** data)
{
  KSOUND_ON_VOICE(*data = voice->userData; return OK;)
}

Result Channel::setCallback(ChannelCallback callback)
{
  KSOUND_CHANGE_VOICE("setCallback", voice->callback = callback; return OK;)
}

Result Channel::isPlaying(bool* playing)
{
  // Reads only the ended flag, so a paused voice still counts as playing.
  KSOUND_ON_VOICE(*playing = !voice->ended; return OK;)
}

Result Channel::getAudibility(float* audibility)
{
  // Multiplies the linear gains: volume 0.5, group volume 0.5 and distance gain 0.8 answer 0.2.
  // The voice's own mute overrides them all with 0.
  KSOUND_ON_VOICE(
    *audibility = voice->mute ? 0.0f : voice->volume * system_->groupVolume(voice->group) * System::distanceGain(*voice);
    return OK;)
}

Result Channel::isVirtual(bool* isvirtual)
{
  KSOUND_ON_VOICE(*isvirtual = voice->isVirtual; return OK;)
}

Result Channel::getCurrentSound(Sound** sound)
{
  // Gives null for a voice that plays a unit, as it has no sound.
  KSOUND_ON_VOICE(*sound = voice->sound; return OK;)
}

Result Channel::stop()
{
  // The END callback runs in here while the system lock is held; the lock is recursive, so the
  // callback may call channel methods on the same thread.
  KSOUND_CHANGE_VOICE("stop", system_->endVoice(slot_, true); return OK;)
}

#undef KSOUND_CHANGE_VOICE
#undef KSOUND_ON_VOICE

}  // namespace ksound
