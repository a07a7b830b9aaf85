#pragma once
// A group of channels and child groups. In the graph a group is a head unit
// fed by its effect chain, which is fed by a "mix target" unit where the
// group's channels and child groups connect. addDSP inserts directly below
// the head, so the first effect added processes first. The group's volume,
// pitch and mute apply to every channel below it.
//
// Threading: main thread, under the system lock. Groups survive
// System::close until released.
#include "Kits/Sound/Types.h"

#include <string>
#include <vector>

namespace ksound {

class DSPConnection;

class ChannelGroup
{
public:
  Result addGroup(ChannelGroup* group);     // re-parents the group under this one
  Result getParentGroup(ChannelGroup** group);
  Result addDSP(DSP* dsp, DSPConnection** connection);
  Result getDSPHead(DSP** dsp);
  Result setVolume(float volume);           // linear, >= 0
  Result getVolume(float* volume);
  Result setPitch(float pitch);             // frequency multiplier, > 0
  Result getPitch(float* pitch);
  Result setMute(bool mute);
  Result getMute(bool* mute);
  Result getNumChannels(int* count);
  Result getChannel(int index, Channel* channel);
  Result getNumGroups(int* count);
  Result getGroup(int index, ChannelGroup** group);
  Result getName(char* name, int namelen);
  Result release();   // its channels and child groups move to the master group

private:
  friend class System;
  ChannelGroup(System* system, std::string name) : system_(system), name_(std::move(name)) {}

  System* system_;
  std::string name_;
  ChannelGroup* parent_ = nullptr;
  std::vector<ChannelGroup*> children_;
  DSP* head_ = nullptr;
  DSP* mixTarget_ = nullptr;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool mute_ = false;
};

}  // namespace ksound
