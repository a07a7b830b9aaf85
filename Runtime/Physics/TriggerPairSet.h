#pragma once
// The trigger pairs the physics manager remembers between steps, keyed by
// (trigger kit shape, other kit shape): the stay set holds pairs whose game
// objects handle "OnTriggerStay", the quiet set the others. The colliders
// are not owned; a pair goes when either collider deactivates.
// Threading: main thread.
#include <cstdint>
#include <map>
#include <utility>

namespace physics3d
{
class Shape;
}
class Collider;

struct TriggerPair
{
    uint8_t flag = 1;  // set on insertion, cleared when the stay message goes out
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

typedef std::map<std::pair<const physics3d::Shape*, const physics3d::Shape*>, TriggerPair> TriggerPairSet;
