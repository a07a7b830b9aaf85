#pragma once
// ParticleBuffer: the live particles of one particle system as a struct of
// arrays, one array per property, all of one length (the particle count).
// Optional arrays (axis of rotation, angular velocity, the emit accumulators
// of birth sub-emitters) exist only once something switches them on, and
// stay on. Killing a particle moves the last one into its slot, so the
// order is not kept. The collision module records collision events in two
// lists used in turn: one is filled during a frame while the other is read.
//
// The arrays may instead view one external block (AttachExternalMemory),
// which the buffer never frees.
//
// The buffer knows how many leading particles have an animated velocity of
// exactly +0 (all-zero bytes), so that a step's clearing and integration
// can leave those alone. Its own operations keep that count; code that
// writes animatedVelocity directly calls MarkAnimatedVelocityWritten first.
//
// Threading: one thread at a time (the system's update job, or the main
// thread before and after the jobs). Memory: the "Particles" label.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3.h"

struct ParticleCollisionEvent
{
    Vector3f point;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID = 0;  // the collider hit
    int32_t bodyInstanceID = 0;      // its attached rigidbody, or the collider itself
};

class ParticleBuffer
{
public:
    static constexpr int kMaxEmitAccumulators = 2;
    // Every array of one particle, optional ones included.
    static constexpr size_t kMaxBytesPerParticle = 84;

    // Every array is labelled "Particles" (constructed with parentheses:
    // braces would take the label as an element of the arithmetic arrays).
    dynamic_array<Vector3f> position = dynamic_array<Vector3f>(kMemParticles);  // simulation space
    dynamic_array<Vector3f> velocity = dynamic_array<Vector3f>(kMemParticles);  // the particle's own velocity
    // Added for the current step only.
    dynamic_array<Vector3f> animatedVelocity = dynamic_array<Vector3f>(kMemParticles);
    dynamic_array<Vector3f> axisOfRotation = dynamic_array<Vector3f>(kMemParticles);  // optional
    dynamic_array<float> rotation = dynamic_array<float>(kMemParticles);               // radians
    // Optional, radians per second.
    dynamic_array<float> angularVelocity = dynamic_array<float>(kMemParticles);
    dynamic_array<float> size = dynamic_array<float>(kMemParticles);
    dynamic_array<ColorRGBA32> color = dynamic_array<ColorRGBA32>(kMemParticles);
    dynamic_array<uint32_t> randomSeed = dynamic_array<uint32_t>(kMemParticles);
    dynamic_array<float> agePercent = dynamic_array<float>(kMemParticles);        // 0 at birth; dead above 100
    dynamic_array<float> invStartLifetime = dynamic_array<float>(kMemParticles);  // 1 / start lifetime
    dynamic_array<float> emitAccumulator[kMaxEmitAccumulators] = {dynamic_array<float>(kMemParticles),
                                                                  dynamic_array<float>(kMemParticles)};

    dynamic_array<ParticleCollisionEvent> collisionEvents[2] = {dynamic_array<ParticleCollisionEvent>(kMemParticles),
                                                                dynamic_array<ParticleCollisionEvent>(kMemParticles)};
    int32_t currentCollisionEventList = 0;
    bool usesAxisOfRotation = false;
    bool usesAngularVelocity = false;
    bool usesCollisionEvents = false;
    int32_t numEmitAccumulators = 0;

    ParticleBuffer() = default;
    ParticleBuffer(const ParticleBuffer&) = delete;
    ParticleBuffer& operator=(const ParticleBuffer&) = delete;

    size_t GetParticleCount() const { return position.size(); }
    // Every present array gets n elements (new ones unset: their writer
    // fills them).
    void SetSize(size_t n);
    void Reserve(size_t n);

    // animatedVelocity[from, to) becomes +0 (the known-zero part is not
    // written again).
    void ClearAnimatedVelocity(size_t from, size_t to);
    // Before animatedVelocity is written from index `from` on.
    void MarkAnimatedVelocityWritten(size_t from) { m_ZeroAnimatedCount = std::min(m_ZeroAnimatedCount, from); }
    // Whether animatedVelocity[0, to) is known to be all +0.
    bool IsAnimatedVelocityZero(size_t to) const { return to <= m_ZeroAnimatedCount; }

    void SwapParticles(size_t a, size_t b);
    void CopyParticle(size_t destination, size_t source);
    // Copies all of other's particles to [at, at + other's count), which must
    // exist: the required arrays, angular velocity when this buffer has it,
    // the axis with `copyAxis`, this buffer's accumulators with
    // `copyAccumulators` (other must have every array copied).
    void CopyFrom(const ParticleBuffer& other, size_t at, bool copyAxis, bool copyAccumulators);

    // Switched on for good; the particles alive get (0, 1, 0) and 0.
    void SetUsesAxisOfRotation();
    void SetUsesAngularVelocity();
    // Accumulators from the current count up to n (at most 2) are zero-filled.
    void SetNumEmitAccumulators(int n);

    // Switching off frees both event lists.
    void SetUsesCollisionEvents(bool on);
    void AddCollisionEvent(const ParticleCollisionEvent& event);
    // The other list becomes current, emptied and freed.
    void SwapCollisionEventLists();
    // The current list by body instance ID, ascending (stable).
    void SortCollisionEvents();
    dynamic_array<ParticleCollisionEvent>& GetCurrentCollisionEvents()
    {
        return collisionEvents[currentCollisionEventList];
    }

    // Every array views `block` (not owned), laid out array after array with
    // `stride` elements each: position, velocity, animatedVelocity, rotation,
    // angularVelocity (when present), size, color, randomSeed, agePercent,
    // invStartLifetime, axisOfRotation (when present), then the
    // accumulators. The particle count becomes `stride`; the block needs
    // stride x (the bytes of the present arrays) bytes.
    void AttachExternalMemory(void* block, size_t stride);

private:
    template<class Visit>
    void ForEachArray(Visit visit);

    // animatedVelocity[0, m_ZeroAnimatedCount) is all +0; never above the
    // particle count.
    size_t m_ZeroAnimatedCount = 0;
};
