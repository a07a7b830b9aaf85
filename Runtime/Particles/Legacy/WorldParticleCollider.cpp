/*
 * Bounces particles off world geometry and keeps the particle array compact while doing so.
 * UpdateCollider takes each particle into world space, casts along the step it has just made and
 * writes the reflected state back in the particles' own space. Messages go through SendCollision
 * by instance ID rather than pointer, because a handler can destroy either object in the middle of
 * the loop. ResetToDefaults and Transfer fill the settings that the loop reads.
 */
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"

#include <cmath>

#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Types/StoredBitField.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"

namespace legacycollider
{
// The game object by instance ID, null once destroyed (a message handler
// may destroy either party).
Kyvex::GameObject* LiveGameObject(int instanceID)
{
    return dynamic_cast<Kyvex::GameObject*>(FindLoadedObject(instanceID));
}

// Looks both parties up afresh on each call, so when the first message destroys one of them the
// second is not sent.
void SendCollision(int receiverID, int otherID)
{
    Kyvex::GameObject* receiver = LiveGameObject(receiverID);
    Kyvex::GameObject* other = LiveGameObject(otherID);
    if (receiver == nullptr || other == nullptr)
        return;
    MessageData data = MessageData::ObjectOfClass(other, Kyvex::GameObject::kClassID);
    receiver->SendMessage(kOnParticleCollision, data);
}
} // namespace legacycollider

void WorldParticleCollider::RegisterClass()
{
    RegisterClassAfterBase<WorldParticleCollider, Kyvex::Component>("WorldParticleCollider", false);
}

void WorldParticleCollider::ResetToDefaults()
{
    Component::ResetToDefaults();
    // With 0 the speed check kills nothing, since no squared speed is below 0.
    m_MinKillVelocity = 0.0f;
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith = 0xFFFFFFFFu;
    m_SendCollisionMessage = false;
}

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    // A remap pass deals with object references, and the fields below hold none.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    StoredBitField layers{m_CollidesWith};
    transfer.Transfer(layers, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(WorldParticleCollider)

void WorldParticleCollider::UpdateCollider(std::vector<LegacyParticle>& particles, LegacyParticleUpdateInfo& info,
                                           float deltaTime)
{
    IRaycast* raycast = GetIRaycast();
    Kyvex::GameObject* own = GetGameObject();
    if (raycast == nullptr || own == nullptr || particles.empty())
        return;
    const float kill2 = m_MinKillVelocity * m_MinKillVelocity;
    const float b = m_BounceFactor;
    // Local space: particle space to world is the transform without scale.
    Matrix3x3f r;
    Vector3f t(0, 0, 0);
    if (!info.useWorldSpace)
    {
        const Matrix4x4f toWorld = static_cast<Transform*>(own->QueryTransform())->GetLocalToWorldMatrixNoScale();
        r = Matrix3x3f(toWorld);
        t = toWorld.GetPosition();
    }
    // Without scale the matrix is a pure rotation, so its transpose is its inverse and leads from
    // world back to particle space.
    Matrix3x3f rT = r;
    rT.Transpose();
    // IDs are taken up front, as the objects may be gone by the time the loop checks for them.
    const int ownID = own->GetInstanceID();
    Object* emitter = own->QueryComponentOfClass(ParticleEmitter::kClassID);
    const int emitterID = emitter != nullptr ? emitter->GetInstanceID() : 0;

    size_t count = particles.size();
    // i moves on when a particle stays; a removed slot is refilled from the end, and the newcomer
    // must be tested in the same place.
    for (size_t i = 0; i < count;)
    {
        LegacyParticle& p = particles[i];
        const Vector3f pw = info.useWorldSpace ? p.position : r.MultiplyVector3(p.position) + t;
        const Vector3f d = info.useWorldSpace ? p.velocity * deltaTime : r.MultiplyVector3(p.velocity * deltaTime);
        const float length = Magnitude(d);
        RaycastHit hit;
        // The length test comes first and keeps d / length from dividing by zero. Half the size is
        // added to the reach so that the particle's edge, not its centre, meets the surface. A
        // miss skips the energy and speed checks as well.
        if (length < 0.00001f || !raycast->Raycast(Ray(pw - d, d / length), m_CollidesWith, 0, hit,
                                                   p.size * 0.5f + length))
        {
            ++i;
            continue;
        }
        const Vector3f vw = info.useWorldSpace ? p.velocity : r.MultiplyVector3(p.velocity);
        // Damps, then reflects about the normal: (4, -10, 0) with b = 0.5 and an upward normal
        // becomes (2, -5, 0), then (2, 5, 0).
        const Vector3f w = vw * b - hit.normal * (2.0f * Dot(vw * b, hit.normal));
        const Vector3f position = hit.point + hit.normal * (0.51f * p.size);
        p.position = info.useWorldSpace ? position : rT.MultiplyVector3(position - t);
        p.velocity = info.useWorldSpace ? w : rT.MultiplyVector3(w);
        if (m_SendCollisionMessage)
        {
            Kyvex::GameObject* other = raycast->GetHitObjectGameObject(hit);
            const int otherID = other != nullptr ? other->GetInstanceID() : 0;
            legacycollider::SendCollision(ownID, otherID);
            legacycollider::SendCollision(otherID, ownID);
            // A handler may have destroyed the emitter, and with it the
            // particle array: stop touching it.
            if (legacycollider::LiveGameObject(ownID) == nullptr || FindLoadedObject(emitterID) != emitter)
                return;
        }
        p.energy -= m_CollisionEnergyLoss;
        // The negated test makes a NaN energy count as spent, and exactly 0 too.
        if (!(p.energy > 0.0f) || SqrMagnitude(p.velocity) < kill2)
        {
            // The last particle takes this place, so order is not kept. Shrinking at once leaves
            // no stale tail if a later message makes the loop return early.
            p = particles[count - 1];
            --count;
            particles.resize(count);
            continue;
        }
        info.bounds.Encapsulate(p.position);
        ++i;
    }
}
