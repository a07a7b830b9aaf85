#pragma once
// The scene's contact and trigger bookkeeping (kit internal): after each
// step it collects the touching shape pairs from Bullet's contact
// manifolds, compares them with the previous step's and hands the found,
// persisting and lost pairs to the event callback. Pairs of a released
// shape or actor become lost events with their removed bits.
// Threading: the thread that fetches the scene's results.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Kits/Physics3D/SimulationEvents.h"

class btDispatcher;

namespace physics3d
{
class Scene;

class ContactReporter
{
public:
    // Reads the manifolds of the step that just ended.
    void Collect(btDispatcher& dispatcher, const Scene& scene);
    // Sends the differences to callback (when not null) and keeps the
    // step's pairs for the next comparison.
    void Report(SimulationEventCallback* callback);
    void ShapeRemoved(const Shape& shape);
    void ActorRemoved(const RigidActor& actor);

private:
    struct Touch
    {
        Shape* shapes[2];
        void* shapeUserData[2];
        RigidActor* actors[2];
        void* actorUserData[2];
        uint16_t pairFlags;
        bool trigger;
        int triggerIndex;  // which shape is the trigger, for trigger pairs
        uint16_t contactFlags = 0;
        uint16_t headerFlags = 0;
        uint8_t triggerFlags = 0;
        std::vector<ContactPoint> points;
    };
    using Key = std::pair<const Shape*, const Shape*>;

    Touch& TouchOf(std::map<Key, Touch>& touches, Shape& a, Shape& b, uint16_t pairFlags);
    template<class Removed>
    void MoveToLost(Removed isRemoved);

    std::map<Key, Touch> m_Previous;
    std::map<Key, Touch> m_Current;
    std::vector<Touch> m_RemovedLost;
};
} // namespace physics3d
