/*
 * Turns the enabled wind zones into directions, forces and plain records for the code that asks
 * for wind. The list is made and freed by callbacks registered at static initialisation, and zones
 * enter and leave it through AddToManager and RemoveFromManager. Readers walk it with
 * ForEachWindZone, which copes with a missing list. Each zone works from its Transform at the
 * moment of the call, so nothing here has to be refreshed when a zone moves.
 */
#include "Runtime/Terrain/Wind/WindZone.h"

#include <cmath>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"

namespace WindZoneListLifetime
{
WindZoneList* gList = nullptr;

// The zones as the particle systems read them (IWindZones).
class ParticleWindZones : public IWindZones
{
public:
    // Appends to `out` without clearing it, so the caller decides whether records pile up. A zone
    // with no game object or no Transform still gets a record, with position and forward left as
    // WindZoneRecord initialises them.
    void CollectWindZones(std::vector<WindZoneRecord>& out) override
    {
        ForEachWindZone([&](const WindZone& zone) {
            WindZoneRecord record;
            if (const Kyvex::GameObject* gameObject = zone.GetGameObject())
                if (const Transform* transform = gameObject->QueryComponent<Transform>())
                {
                    record.position = transform->GetPosition();
                    // Taken from the matrix and not normalised here, whereas GetForward normalises
                    // its result.
                    record.forward = transform->GetLocalToWorldMatrix().GetAxis(2);
                }
            record.mode = zone.mode;
            record.radius = zone.radius;
            record.windMain = zone.windMain;
            record.windTurbulence = zone.windTurbulence;
            record.windPulseMagnitude = zone.windPulseMagnitude;
            record.windPulseFrequency = zone.windPulseFrequency;
            out.push_back(record);
        });
    }
};
ParticleWindZones gParticleWindZones;

void Create(void*)
{
    gList = new WindZoneList;
    SetIWindZones(&gParticleWindZones);
}
void Destroy(void*)
{
    // Withdrawn before the list is deleted, the reverse of Create, so the particle systems lose
    // the interface first. gList is then nulled because AddToManager and ForEachWindZone test it.
    SetIWindZones(nullptr);
    delete gList; // unlinks every remaining zone
    gList = nullptr;
}
int gRegistered = RegisterInitAndCleanupStatic(0, Create, Destroy, 0, nullptr);
} // namespace WindZoneListLifetime

WindZoneList* GetWindZoneList() { return WindZoneListLifetime::gList; }

// The node carries a pointer back to its zone, which ForEachWindZone reads through GetData.
// Construction alone does not link it: a zone makes no wind until AddToManager runs.
WindZone::WindZone(MemLabelIdentifier label, int mode) : Behaviour(label, mode), m_ListNode(this) {}

WindZone::~WindZone() = default;

void WindZone::RegisterClass() { RegisterClassAfterBase<WindZone, Behaviour>("WindZone", false); }

template<class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(mode, "m_Mode");
    transfer.Transfer(radius, "m_Radius");
    transfer.Transfer(windMain, "m_WindMain");
    transfer.Transfer(windTurbulence, "m_WindTurbulence");
    transfer.Transfer(windPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(windPulseFrequency, "m_WindPulseFrequency");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(WindZone)

void WindZone::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    mode = kWindZoneParallel;
    radius = 20.0f;
    windMain = 1.0f;
    windTurbulence = 1.0f;
    windPulseMagnitude = 0.5f;
    windPulseFrequency = 0.01f;
}

void WindZone::AddToManager()
{
    if (WindZoneList* list = GetWindZoneList())
        list->push_back(m_ListNode); // a member is unlinked first, so it moves to the end
}

void WindZone::RemoveFromManager() { m_ListNode.RemoveFromList(); }

Vector3f WindZone::GetWorldPosition() const
{
    const Transform* transform = GetGameObject() != nullptr ? GetGameObject()->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f WindZone::GetForward() const
{
    const Transform* transform = GetGameObject() != nullptr ? GetGameObject()->QueryComponent<Transform>() : nullptr;
    const Vector3f forward(0.0f, 0.0f, 1.0f);
    return transform != nullptr ? NormalizeSafe(RotateVectorByQuat(transform->GetRotation(), forward)) : forward;
}

// Fades with the square of the distance: with radius 20, a box 10 units away gives 1 - 100/400 =
// 0.75, and one 20 units away gives 0. Beyond the radius the result is negative, so callers must
// test it before scaling by it.
float WindZone::Falloff(const AABB& box, const Vector3f& position) const
{
    // Radius 0 gives -infinity or NaN: never above 0, so the zone adds nothing.
    return 1.0f - AABB::SqrDistanceToPoint(position, box) / (radius * radius);
}

namespace WindZoneGeometry
{
// Three quarters of the way up the box.
Vector3f AimPoint(const AABB& box)
{
    // m_Extent is half the size: a centre at y 5 with extent 4 spans 1 to 9, and the aim point
    // lies at 7.
    return Vector3f(box.m_Center.x, box.m_Center.y + 0.5f * box.m_Extent.y, box.m_Center.z);
}
} // namespace WindZoneGeometry

bool WindZone::GetDirectionAt(const AABB& box, Vector3f& direction, float& strength) const
{
    if (mode == kWindZoneParallel)
    {
        direction = GetForward();
        strength = windMain;
        return true;
    }
    const Vector3f position = GetWorldPosition();
    // Written as a negated "greater than" so that NaN is rejected too; "<= 0" would let it
    // through. The outputs are left untouched when this returns false.
    if (!(Falloff(box, position) > 0.0f))
        return false;
    direction = NormalizeSafe(WindZoneGeometry::AimPoint(box) - position);
    strength = windMain;
    return true;
}

Vector4f WindZone::ComputeForce(const AABB& box, float time) const
{
    constexpr float kPi = 3.1415927f;
    // The box position shifts the phase, so boxes 10 units apart along x are one radian apart and
    // do not sway in step. With frequency 0.01 the fastest cosine repeats every 200 seconds.
    const float phase = (time * kPi) * windPulseFrequency + 0.1f * box.m_Center.x + 0.1f * box.m_Center.z;
    // The factors 0.375 and 0.05 add slower waves, so the sum does not simply repeat with the
    // first. The pulse swings around 1: at magnitude 0.5 it peaks near 1.5 and does not fall below
    // about 0.5.
    float pulse = windPulseMagnitude * ((std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f) +
                  1.0f;
    Vector3f direction;
    if (mode == kWindZoneParallel)
        direction = GetForward();
    else
    {
        const Vector3f position = GetWorldPosition();
        const float falloff = Falloff(box, position);
        if (!(falloff > 0.0f))
            return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        direction = NormalizeSafe(WindZoneGeometry::AimPoint(box) - position);
        // Scaling the pulse rather than the direction fades force and turbulence alike, since both
        // are built from it below.
        pulse *= falloff;
    }
    const Vector3f force = direction * (pulse * windMain);
    return Vector4f(force.x, force.y, force.z, pulse * windTurbulence);
}

Vector4f SumWindZoneForces(const AABB& box)
{
    Vector4f sum(0.0f, 0.0f, 0.0f, 0.0f);
    const TimeManager* timeManager = GetTimeManagerPtr();
    // Read once before the loop, so all zones pulse at the same moment. Without a time manager the
    // time stays 0 and the zones still give a constant force.
    const float time = timeManager != nullptr ? static_cast<float>(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    ForEachWindZone([&](const WindZone& zone) {
        const Vector4f force = zone.ComputeForce(box, time);
        sum.x += force.x, sum.y += force.y, sum.z += force.z, sum.w += force.w;
    });
    return sum;
}
