/*
 * Stores the place, range and properties of each reverb and picks the one that drives the global
 * reverb unit. The system's list owns the reverbs: createReverb adds one and release erases it.
 * The setters change plain fields under the system lock, and globalReverbParameters reads those
 * fields to find the strongest active reverb at the listener's position.
 */
#include "Kits/Sound/Reverb.h"

#include "Kits/Sound/EffectUnits.h"
#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"

#include <algorithm>
#include <cmath>

namespace ksound {

Result Reverb::set3DAttributes(const Vector* position, float mindistance, float maxdistance)
{
  KSOUND_ANSWER_INJECTED_FAILURE("Reverb::set3DAttributes");
  // Equal distances are accepted and give a hard edge with no fade.
  if (mindistance < 0 || maxdistance < mindistance)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  // A null position keeps the old one, so the distances can be changed alone.
  if (position)
    position_ = *position;
  minDistance_ = mindistance;
  maxDistance_ = maxdistance;
  return OK;
}

Result Reverb::get3DAttributes(Vector* position, float* mindistance, float* maxdistance)
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  if (position)
    *position = position_;
  if (mindistance)
    *mindistance = minDistance_;
  if (maxdistance)
    *maxdistance = maxDistance_;
  return OK;
}

Result Reverb::setProperties(const ReverbProperties* properties)
{
  KSOUND_ANSWER_INJECTED_FAILURE("Reverb::setProperties");
  if (!properties)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  properties_ = *properties;
  return OK;
}

Result Reverb::getProperties(ReverbProperties* properties)
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  *properties = properties_;
  return OK;
}

Result Reverb::setActive(bool active)
{
  KSOUND_ANSWER_INJECTED_FAILURE("Reverb::setActive");
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  active_ = active;
  return OK;
}

Result Reverb::getActive(bool* active)
{
  *active = active_;
  return OK;
}

Result Reverb::release()
{
  // Erasing the list entry destroys this object, so the system pointer is copied first and no
  // member is used after the erase.
  System* system = system_;
  std::lock_guard<std::recursive_mutex> guard(system->lock_);
  auto& reverbs = system->reverbs_;
  reverbs.erase(std::remove_if(reverbs.begin(), reverbs.end(), [this](const auto& made) { return made.get() == this; }),
                reverbs.end());
  return OK;
}

float Reverb::strengthAt(const Vector& listener) const
{
  const float dx = listener.x - position_.x, dy = listener.y - position_.y, dz = listener.z - position_.z;
  const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  // These two tests also protect the division below: when both distances are equal, one of them
  // catches the listener's distance and the divisor is never zero.
  if (distance <= minDistance_)
    return 1.0f;
  if (distance >= maxDistance_)
    return 0.0f;
  // With a range of 10 to 30, a listener 15 away gets (30 - 15) / 20 = 0.75.
  return (maxDistance_ - distance) / (maxDistance_ - minDistance_);
}

Result System::createReverb(Reverb** reverb)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::createReverb");
  if (!reverb)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  reverbs_.emplace_back(new Reverb(this));
  *reverb = reverbs_.back().get();
  return OK;
}

bool System::globalReverbParameters(float parameters[], float* strength)
{
  const Reverb* chosen = nullptr;
  float best = 0;
  for (const auto& reverb : reverbs_)
  {
    const float at = reverb->active_ ? reverb->strengthAt(listenerPosition_) : 0.0f;
    // Starting from 0 with a strict comparison means an inactive or out-of-range reverb is never
    // chosen.
    if (at > best)
    {
      best = at;
      chosen = reverb.get();
    }
  }
  // On false, neither output has been written.
  if (!chosen)
    return false;
  reverbPropertiesToParameters(chosen->properties_, parameters);
  *strength = best;
  return true;
}

}  // namespace ksound
