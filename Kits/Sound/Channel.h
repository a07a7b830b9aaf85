#pragma once
// A playing voice, reached through a generation-counted handle: once the
// voice has ended (its END callback has run) or been stopped, every call
// on an old handle answers ERR_INVALID_HANDLE. A handle is a small value;
// copy it freely.
//
// Threading: main thread. The END callback runs inside System::update()
// or, for a stop, inside Channel::stop itself.
#include "Kits/Sound/Types.h"

#include <cstdint>

namespace ksound {

class ChannelGroup;
class Sound;

using ChannelCallback = Result (*)(Channel* channel, ChannelCallbackType type, void* commanddata1, void* commanddata2);

class Channel
{
public:
  Channel() = default;

  Result setChannelGroup(ChannelGroup* group);
  Result getChannelGroup(ChannelGroup** group);
  Result setPaused(bool paused);
  Result getPaused(bool* paused);
  Result setVolume(float volume);          // linear, >= 0
  Result getVolume(float* volume);
  Result setFrequency(float frequency);    // Hz of the source; < 0 plays a decoded sample backwards
  Result getFrequency(float* frequency);
  Result setPan(float pan);                // -1 left .. 1 right
  Result setMute(bool mute);
  Result setPriority(int priority);        // 0 most important .. 256
  Result setMode(Mode mode);
  Result getMode(Mode* mode);
  Result setPosition(unsigned position, unsigned postype);  // ERR_FILE_COULDNOTSEEK when a stream's file refuses
  Result getPosition(unsigned* position, unsigned postype);
  Result setDelay(DelayType type, unsigned hi, unsigned lo);  // DSP clock, frames
  Result getDelay(DelayType type, unsigned* hi, unsigned* lo);
  Result set3DAttributes(const Vector* position, const Vector* velocity);
  Result set3DMinMaxDistance(float mindistance, float maxdistance);  // 0 <= min <= max
  Result get3DMinMaxDistance(float* mindistance, float* maxdistance);
  Result set3DPanLevel(float level);       // 0 = 2D pan only .. 1 = 3D pan only
  Result get3DPanLevel(float* level);
  Result set3DSpread(float angle);         // degrees, 0..360
  Result get3DSpread(float* angle);
  Result set3DDopplerLevel(float level);   // 0..5
  Result setReverbProperties(const ReverbChannelProperties* properties);
  Result getReverbProperties(ReverbChannelProperties* properties);
  Result setUserData(void* data);
  Result getUserData(void** data);
  Result setCallback(ChannelCallback callback);
  Result isPlaying(bool* playing);
  Result getAudibility(float* audibility);
  Result isVirtual(bool* isvirtual);
  Result getCurrentSound(Sound** sound);
  Result stop();

private:
  friend class System;
  friend class ChannelGroup;
  Channel(System* system, int slot, uint32_t generation) : system_(system), slot_(slot), generation_(generation) {}
  System* system_ = nullptr;
  int slot_ = -1;
  uint32_t generation_ = 0;
};

}  // namespace ksound
