#pragma once
// WindZone (class 182): a component that makes wind, either parallel (the
// same everywhere, along the zone's forward axis) or radial (outward from
// the zone's position, fading to nothing at its radius). Every enabled zone
// on an active game object is a member of the WindZoneList, in the order in
// which the zones joined it (a zone enabled again moves to the end).
//
// Consumers: the wind manager sums the zones' directions weighted by their
// main strength; tree code asks for the summed, pulsing force at a box
// (SumWindZoneForces); the particle systems copy the zones' values through
// IWindZones, which the list answers while it exists.
//
// Threading: main thread; the list changes only on the Behaviour
// enable/disable path. Ownership: the list only links the zones; its head is
// made at runtime start-up and freed at clean-up.
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ListNode.h"

enum WindZoneShape
{
    kWindZoneParallel = 0,
    kWindZoneRadial = 1, // so is any other stored value, except in the wind manager's sums
};

class WindZone : public Behaviour
{
public:
    static constexpr int kClassID = 182;

    WindZone(MemLabelIdentifier label, int mode);
    ~WindZone() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The wind direction at the box and the main strength; false when a
    // radial zone does not reach the box (the falloff is not applied).
    bool GetDirectionAt(const AABB& box, Vector3f& direction, float& strength) const;
    // The pulsing force (x, y, z) and turbulence (w) at the box, at `time` seconds.
    Vector4f ComputeForce(const AABB& box, float time) const;

    Vector3f GetWorldPosition() const;
    // The local +z axis turned by the zone's rotation (no scale), normalised.
    Vector3f GetForward() const;

    int mode = kWindZoneParallel;        // "m_Mode", WindZoneShape
    float radius = 20.0f;                // "m_Radius", world units
    float windMain = 1.0f;               // "m_WindMain"
    float windTurbulence = 1.0f;         // "m_WindTurbulence"
    float windPulseMagnitude = 0.5f;     // "m_WindPulseMagnitude"
    float windPulseFrequency = 0.01f;    // "m_WindPulseFrequency", pulses per second over pi

    ListNode<WindZone>& GetListNode() { return m_ListNode; }

private:
    // 1 - (squared distance to the box) / radius^2; never above 0 for radius 0.
    float Falloff(const AABB& box, const Vector3f& position) const;

    ListNode<WindZone> m_ListNode;
};

typedef List<WindZone> WindZoneList;
// The list of zones; null before runtime start-up and after clean-up.
WindZoneList* GetWindZoneList();

// Calls visit(const WindZone&) for every zone in list order.
template<class Visit>
void ForEachWindZone(Visit visit)
{
    WindZoneList* list = GetWindZoneList();
    if (list == nullptr)
        return;
    for (ListNode<WindZone>* node = list->front(); node != nullptr && node != list->end(); node = node->GetNext())
        visit(static_cast<const WindZone&>(*node->GetData()));
}

// The sum of ComputeForce over the list, at the time since the level was
// loaded; (0, 0, 0, 0) without zones.
Vector4f SumWindZoneForces(const AABB& box);

