/*
 * Keeps a particle's properties in parallel arrays that grow, move and copy together, so that one
 * index means the same particle in each of them. The usage flags and the accumulator count decide
 * which optional arrays take part. Alongside, a count of leading zero animated velocities is
 * lowered whenever an operation may put an unknown value below it, and raised again only by
 * clearing.
 */
#include "Runtime/Particles/ParticleBuffer.h"

#include <algorithm>
#include <cstring>

// The one list of present arrays behind resizing, reserving, swapping and copying within the
// buffer. A new property must be added here or its length and order drift from the others;
// CopyFrom and AttachExternalMemory name their arrays themselves and need it as well.
template<class Visit>
void ParticleBuffer::ForEachArray(Visit visit)
{
    visit(position);
    visit(velocity);
    visit(animatedVelocity);
    if (usesAxisOfRotation)
        visit(axisOfRotation);
    visit(rotation);
    if (usesAngularVelocity)
        visit(angularVelocity);
    visit(size);
    visit(color);
    visit(randomSeed);
    visit(agePercent);
    visit(invStartLifetime);
    for (int i = 0; i < numEmitAccumulators; ++i)
        visit(emitAccumulator[i]);
}

void ParticleBuffer::SetSize(size_t n)
{
    ForEachArray([n](auto& array) { array.resize_uninitialized(n); });
    // Shrinking must cut the count too; after growing again, the new entries are unset and may not
    // pass as zero.
    m_ZeroAnimatedCount = std::min(m_ZeroAnimatedCount, n);
}

void ParticleBuffer::ClearAnimatedVelocity(size_t from, size_t to)
{
    to = std::min(to, GetParticleCount());
    if (from >= to)
        return;
    // With 6 known zeros, clearing [4, 10) writes only 6 to 9, and the count becomes 10. Clearing
    // [8, 10) writes both entries but leaves the count at 6, since 6 and 7 are still unknown.
    const size_t start = from < m_ZeroAnimatedCount ? std::min(m_ZeroAnimatedCount, to) : from;
    if (start < to)
        std::memset(static_cast<void*>(animatedVelocity.data() + start), 0, (to - start) * sizeof(Vector3f));
    if (from <= m_ZeroAnimatedCount)
        m_ZeroAnimatedCount = std::max(m_ZeroAnimatedCount, to);
}

void ParticleBuffer::Reserve(size_t n)
{
    ForEachArray([n](auto& array) { array.reserve(n); });
}

void ParticleBuffer::SwapParticles(size_t a, size_t b)
{
    ForEachArray([a, b](auto& array) { std::swap(array[a], array[b]); });
    // Two entries inside the zero part can trade places freely. With a count of 6, swapping 2 and
    // 9 may bring a nonzero value to 2, so the count drops to 2.
    if (std::max(a, b) >= m_ZeroAnimatedCount)
        MarkAnimatedVelocityWritten(std::min(a, b));
}

void ParticleBuffer::CopyParticle(size_t destination, size_t source)
{
    ForEachArray([destination, source](auto& array) { array[destination] = array[source]; });
    if (source >= m_ZeroAnimatedCount)
        MarkAnimatedVelocityWritten(destination);
}

namespace
{
template<class T>
void CopyArray(dynamic_array<T>& destination, const dynamic_array<T>& source, size_t at)
{
    if (!source.empty())
        std::memcpy(destination.data() + at, source.data(), source.size() * sizeof(T));
}
} // namespace

void ParticleBuffer::CopyFrom(const ParticleBuffer& other, size_t at, bool copyAxis, bool copyAccumulators)
{
    // The other buffer's zero count is not consulted: everything from `at` on is treated as
    // written. An empty source writes nothing and leaves the count alone.
    if (!other.animatedVelocity.empty())
        MarkAnimatedVelocityWritten(at);
    CopyArray(position, other.position, at);
    CopyArray(velocity, other.velocity, at);
    CopyArray(animatedVelocity, other.animatedVelocity, at);
    CopyArray(rotation, other.rotation, at);
    if (usesAngularVelocity)
        CopyArray(angularVelocity, other.angularVelocity, at);
    CopyArray(size, other.size, at);
    CopyArray(color, other.color, at);
    CopyArray(randomSeed, other.randomSeed, at);
    CopyArray(agePercent, other.agePercent, at);
    CopyArray(invStartLifetime, other.invStartLifetime, at);
    if (copyAxis)
        CopyArray(axisOfRotation, other.axisOfRotation, at);
    if (copyAccumulators)
        for (int i = 0; i < numEmitAccumulators; ++i)
            CopyArray(emitAccumulator[i], other.emitAccumulator[i], at);
}

void ParticleBuffer::SetUsesAxisOfRotation()
{
    if (usesAxisOfRotation)
        return;
    // While the flag is off, resizing passes this array by, so its old length means nothing.
    // Emptying it first makes every element a new one that gets the default.
    axisOfRotation.clear();
    axisOfRotation.resize_initialized(GetParticleCount(), Vector3f::yAxis);
    usesAxisOfRotation = true;
}

void ParticleBuffer::SetUsesAngularVelocity()
{
    if (usesAngularVelocity)
        return;
    angularVelocity.clear();
    angularVelocity.resize_initialized(GetParticleCount(), 0.0f);
    usesAngularVelocity = true;
}

void ParticleBuffer::SetNumEmitAccumulators(int n)
{
    n = std::clamp(n, 0, kMaxEmitAccumulators);
    // Lowering the number only stops the upper arrays from being maintained. Going from 2 to 1 and
    // back to 2 therefore empties and zero-fills the second one again.
    for (int i = numEmitAccumulators; i < n; ++i)
    {
        emitAccumulator[i].clear();
        emitAccumulator[i].resize_initialized(GetParticleCount(), 0.0f);
    }
    numEmitAccumulators = n;
}

void ParticleBuffer::SetUsesCollisionEvents(bool on)
{
    if (usesCollisionEvents && !on)
        for (auto& list : collisionEvents)
            list = dynamic_array<ParticleCollisionEvent>(kMemParticles);
    usesCollisionEvents = on;
}

void ParticleBuffer::AddCollisionEvent(const ParticleCollisionEvent& event)
{
    GetCurrentCollisionEvents().push_back(event);
}

void ParticleBuffer::SwapCollisionEventLists()
{
    // The index alternates between 0 and 1. The list filled so far stays readable until the next
    // swap, which empties it.
    currentCollisionEventList = (currentCollisionEventList + 1) % 2;
    GetCurrentCollisionEvents() = dynamic_array<ParticleCollisionEvent>(kMemParticles);
}

void ParticleBuffer::SortCollisionEvents()
{
    // This sorts the list being filled, so it has to run before the swap makes an empty one
    // current. Events of the same body keep their recorded order.
    auto& events = GetCurrentCollisionEvents();
    auto byBody = [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
        return a.bodyInstanceID < b.bodyInstanceID;
    };
    std::stable_sort(events.begin(), events.end(), byBody);
}

namespace
{
template<class T>
void View(dynamic_array<T>& array, unsigned char*& cursor, size_t stride)
{
    T* first = reinterpret_cast<T*>(cursor);
    // With a stride of 100, position takes bytes 0 to 1199 and velocity starts at 1200.
    array.assign_external(first, first + stride);
    cursor += stride * sizeof(T);
}
} // namespace

void ParticleBuffer::AttachExternalMemory(void* block, size_t stride)
{
    // Nothing is known about the block's contents, so no entry may count as zero.
    m_ZeroAnimatedCount = 0;
    unsigned char* cursor = static_cast<unsigned char*>(block);
    View(position, cursor, stride);
    View(velocity, cursor, stride);
    View(animatedVelocity, cursor, stride);
    View(rotation, cursor, stride);
    // The flags and the accumulator count must match the block's layout before the call, because a
    // skipped array shifts all the following ones forward.
    if (usesAngularVelocity)
        View(angularVelocity, cursor, stride);
    View(size, cursor, stride);
    View(color, cursor, stride);
    View(randomSeed, cursor, stride);
    View(agePercent, cursor, stride);
    View(invStartLifetime, cursor, stride);
    if (usesAxisOfRotation)
        View(axisOfRotation, cursor, stride);
    for (int i = 0; i < numEmitAccumulators; ++i)
        View(emitAccumulator[i], cursor, stride);
}
