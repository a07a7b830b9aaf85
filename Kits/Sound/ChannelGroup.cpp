/*
 * Keeps two structures in step: the tree of parent_ and children_, and the signal graph, where
 * each child's head_ feeds its parent's mixTarget_. A change to one must be made to the other
 * under the system lock. Groups do not list their channels; these are found by scanning the
 * system's voice table for voices that point back at the group.
 */
#include "Kits/Sound/ChannelGroup.h"

#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"

#include <algorithm>
#include <cstring>

namespace ksound {

Result ChannelGroup::addGroup(ChannelGroup* group)
{
  KSOUND_ANSWER_INJECTED_FAILURE("ChannelGroup::addGroup");
  if (!group || group == this)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  // The walk starts at this group and goes up to the root. With A above B above C, C.addGroup(A)
  // meets A on the way and is refused.
  for (ChannelGroup* above = this; above; above = above->parent_)
    if (above == group)
      return ERR_INVALID_PARAM;   // would make a cycle
  // Without this the old parent would still list the group. Adding a group again to the same
  // parent moves it to the end of the list, which changes its getGroup index.
  if (group->parent_)
  {
    auto& siblings = group->parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
  }
  // Loops over a copy, because disconnecting changes outputs_.
  for (DSPConnection* connection : std::vector<DSPConnection*>(group->head_->outputs_))
    system_->disconnect(connection);
  group->parent_ = this;
  children_.push_back(group);
  // The receiving unit comes first and the feeding unit second.
  system_->connect(mixTarget_, group->head_);
  return OK;
}

Result ChannelGroup::getParentGroup(ChannelGroup** group)
{
  *group = parent_;
  return OK;
}

Result ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
  KSOUND_ANSWER_INJECTED_FAILURE("ChannelGroup::addDSP");
  // A unit whose voice_ is 0 or more is refused.
  if (!dsp || dsp->voice_ >= 0)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  // Directly below the head: head <- dsp <- what fed the head.
  std::vector<DSP*> below;
  // Copied for the same reason as in addGroup. The feeding unit is noted before disconnect, after
  // which the connection should not be read.
  for (DSPConnection* input : std::vector<DSPConnection*>(head_->inputs_))
  {
    below.push_back(input->input_);
    system_->disconnect(input);
  }
  // Starting from head <- mix, adding A gives head <- A <- mix, and adding B then gives head <- B
  // <- A <- mix. The second call breaks the link returned by the first, so a connection obtained
  // here joins the head only until the next addDSP.
  DSPConnection* made = system_->connect(head_, dsp);
  for (DSP* unit : below)
    system_->connect(dsp, unit);
  if (connection)
    *connection = made;
  return OK;
}

Result ChannelGroup::getDSPHead(DSP** dsp)
{
  KSOUND_ANSWER_INJECTED_FAILURE("ChannelGroup::getDSPHead");
  *dsp = head_;
  return OK;
}

Result ChannelGroup::setVolume(float volume)
{
  KSOUND_ANSWER_INJECTED_FAILURE("ChannelGroup::setVolume");
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  volume_ = volume < 0 ? 0 : volume;
  return OK;
}

Result ChannelGroup::getVolume(float* volume)
{
  *volume = volume_;
  return OK;
}

Result ChannelGroup::setPitch(float pitch)
{
  // Zero and negative pitches are refused and the old one stays, whereas setVolume turns a
  // negative into 0.
  if (pitch <= 0)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  pitch_ = pitch;
  return OK;
}

Result ChannelGroup::getPitch(float* pitch)
{
  *pitch = pitch_;
  return OK;
}

Result ChannelGroup::setMute(bool mute)
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  mute_ = mute;
  return OK;
}

Result ChannelGroup::getMute(bool* mute)
{
  *mute = mute_;
  return OK;
}

Result ChannelGroup::getNumChannels(int* count)
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  *count = 0;
  // Counts direct members only; channels of child groups are left out.
  for (const auto& voice : system_->voices_)
    if (voice.inUse && voice.group == this)
      ++*count;
  return OK;
}

Result ChannelGroup::getChannel(int index, Channel* channel)
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  for (size_t slot = 0; slot < system_->voices_.size(); ++slot)
  {
    const auto& voice = system_->voices_[slot];
    // The decrement comes last in the condition, so only members of this group use up the index.
    // With members in slots 0, 3 and 5, index 1 finds slot 3. A negative index never reaches 0 and
    // ends in ERR_INVALID_PARAM.
    if (voice.inUse && voice.group == this && index-- == 0)
    {
      *channel = Channel(system_, int(slot), voice.generation);
      return OK;
    }
  }
  return ERR_INVALID_PARAM;
}

Result ChannelGroup::getNumGroups(int* count)
{
  *count = int(children_.size());
  return OK;
}

Result ChannelGroup::getGroup(int index, ChannelGroup** group)
{
  if (index < 0 || size_t(index) >= children_.size())
    return ERR_INVALID_PARAM;
  *group = children_[size_t(index)];
  return OK;
}

Result ChannelGroup::getName(char* name, int namelen)
{
  if (!name || namelen <= 0)
    return ERR_INVALID_PARAM;
  // strncpy adds no terminator when the name is too long, so the last byte is set by hand:
  // "Effects" with namelen 4 gives "Eff".
  std::strncpy(name, name_.c_str(), size_t(namelen - 1));
  name[namelen - 1] = '\0';
  return OK;
}

Result ChannelGroup::release()
{
  // Kept in a local because this object is destroyed before the method returns, while the guard
  // still has to unlock the system's mutex.
  System* system = system_;
  std::lock_guard<std::recursive_mutex> guard(system->lock_);
  // The master group takes in what other groups leave behind, so it cannot be released.
  if (this == system->master_)
    return ERR_INVALID_PARAM;
  ChannelGroup* master = system->master_;
  // Loops over a copy, as addGroup removes each child from children_.
  for (ChannelGroup* child : std::vector<ChannelGroup*>(children_))
    master->addGroup(child);
  // A stopped voice's fading tail goes to the group above instead, keeping
  // the gains of its path while it fades (a source torn down releases its
  // own groups right after its stop).
  ChannelGroup* tailTarget = parent_ ? parent_ : master;
  // Voices must move out before the units they feed are destroyed below.
  for (size_t slot = 0; slot < system->voices_.size(); ++slot)
  {
    const System::Voice& voice = system->voices_[slot];
    if (System::holdsVoice(voice) && voice.group == this)
      system->attachToGroup(int(slot), voice.inUse ? master : tailTarget);
  }
  if (parent_)
  {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  // Effects the caller added stay alive (the caller releases them); the
  // group's own units go.
  system->destroyUnit(head_);
  system->destroyUnit(mixTarget_);
  auto& groups = system->groups_;
  // Erasing the owning pointer deletes this group; no member may be used after it.
  groups.erase(std::find_if(groups.begin(), groups.end(), [this](const auto& owned) { return owned.get() == this; }));
  return OK;
}

}  // namespace ksound
