// The rotation override and the animator's root motion of a Rigidbody2D.
#include <cmath>

#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PlanarAngle.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Tells whether a spin can take effect; the override skips setting the velocity for other bodies.
bool TurnsFreely(const b2Body& body) { return body.GetType() != b2_staticBody && !body.IsFixedRotation(); }
} // namespace

void Rigidbody2D::DriveRotation(float targetAngle)
{
    if (!m_Body)
        return;
    // The sine and cosine reduce the difference to the range from -pi to pi. From 3.0 to -3.0
    // radians the plain difference is -6, but the turn is about 0.283; over a step of 0.02 seconds
    // that needs about 14.2 radians per second.
    const float turn = std::atan2(std::sin(targetAngle - m_Body->GetAngle()), std::cos(targetAngle - m_Body->GetAngle()));
    // A second call before the override ends must not save the temporary spin over the real one.
    if (!rotationOverridePending)
        savedAngularVelocity = m_Body->GetAngularVelocity();
    if (TurnsFreely(*m_Body))
    {
        const TimeManager* time = GetTimeManagerPtr();
        const float step = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
        const float velocity = step > 0.0f ? turn / step : 0.0f;
        m_Body->SetAngularVelocity(velocity);
        if (velocity != 0.0f)
            m_Body->SetAwake(true);
    }
    // Damping would slow the spin during the step and leave the turn short of the target.
    m_Body->SetAngularDamping(0.0f);
    rotationOverridePending = true;
}

void Rigidbody2D::ApplyDeferredSettings()
{
    if (!rotationOverridePending)
        return;
    rotationOverridePending = false;
    if (!m_Body)
        return;
    if (TurnsFreely(*m_Body))
    {
        m_Body->SetAngularVelocity(savedAngularVelocity);
        if (savedAngularVelocity != 0.0f)
            m_Body->SetAwake(true);
    }
    // Takes the drag from the field, so a value changed during the override is the one that
    // applies.
    m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::ApplyRootMotion(AnimatorMoveData& motion)
{
    if (!m_Body || motion.handled)
        return;
    const float angle = PlanarAngle(motion.rotation);
    if (m_IsKinematic)
    {
        const b2Vec2& position = m_Body->GetPosition();
        m_Body->SetTransform(b2Vec2(position.x + motion.deltaPosition.x, position.y + motion.deltaPosition.y), angle);
    }
    else
    {
        const float w = motion.gravityWeight;
        const Physics2DSettings* settings = GetPhysics2DSettings();
        // The world will add the full gravity in the step, so the share 1 - w is cancelled by an
        // opposite force. With w = 0.25, scale 1, mass 2 and gravity (0, -9.81) the force is (0,
        // 14.715), which leaves a quarter of the weight.
        if (m_GravityScale > 0.0f && settings != nullptr)
            AddForce(settings->m_Gravity * (-(1.0f - w) * m_GravityScale * m_Mass), kForce);
        if (m_Body->GetType() != b2_staticBody)
        {
            const TimeManager* time = GetTimeManagerPtr();
            const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
            // Turns the frame's displacement into a velocity; with no time passed the animated
            // velocity is zero instead of infinite.
            const float k = deltaTime > 0.0f ? 1.0f / deltaTime : 0.0f;
            const Quaternionf q = GetTransform().GetRotation();
            const Quaternionf toLocal = Conjugate(q);  // the inverse of a unit rotation
            const b2Vec2& v = m_Body->GetLinearVelocity();
            const Vector3f animated = RotateVectorByQuat(toLocal, motion.deltaPosition * k);
            const Vector3f own = RotateVectorByQuat(toLocal, Vector3f(v.x, v.y, 0.0f));
            // Local X follows the animation, while local Y mixes both: with w = 0.25, own Y of -4
            // and animated Y of 2 the result is 0.5.
            const Vector3f local(animated.x, w * own.y + (1.0f - w) * animated.y, animated.z);
            const Vector3f world = RotateVectorByQuat(q, local);
            m_Body->SetLinearVelocity(b2Vec2(world.x, world.y));
            if (world.x != 0.0f || world.y != 0.0f)
                m_Body->SetAwake(true);
        }
        DriveRotation(angle);
    }
    m_Body->SetAwake(true);
    // Keeps another receiver of the same record from applying the motion again.
    motion.handled = true;
}
