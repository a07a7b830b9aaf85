/*
 * Owns the single live foundation and sends kit and Bullet memory, as well as error reports,
 * through the host's callbacks. CreateFoundation must come before any kit object is made, and
 * release must come last, since both allocation paths look up the global pointer. The validity
 * checks at the end are stateless and need no foundation.
 */
#include "Kits/Physics3D/Foundation.h"

#include <cmath>
#include <new>

#include "LinearMath/btAlignedAllocator.h"

namespace physics3d
{
namespace
{
Foundation* gFoundation = nullptr;

void* BulletAllocate(size_t size, int alignment)
{
    return gFoundation->getAllocator().allocate(size, "Bullet", __FILE__, __LINE__);
}

void BulletFree(void* pointer)
{
    if (pointer)
        gFoundation->getAllocator().deallocate(pointer);
}
} // namespace

Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors)
{
    if (version != kKitVersion)
    {
        // Goes straight to the caller's callback, since ReportError is silent without a
        // foundation.
        errors.reportError(kErrorInvalidParameter, "Wrong kit version", __FILE__, __LINE__);
        return nullptr;
    }
    if (gFoundation)
    {
        errors.reportError(kErrorInvalidOperation, "Only one foundation may exist", __FILE__, __LINE__);
        return nullptr;
    }
    void* memory = allocator.allocate(sizeof(Foundation), "Foundation", __FILE__, __LINE__);
    if (!memory)
        return nullptr;
    gFoundation = new (memory) Foundation(allocator, errors);
    // Installed after the pointer is set, because BulletAllocate dereferences it unchecked.
    btAlignedAllocSetCustomAligned(&BulletAllocate, &BulletFree);
    return gFoundation;
}

void Foundation::release()
{
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    // Taken before the destructor runs: the member can't be read from a destroyed object, yet its
    // memory still has to be returned.
    AllocatorCallback& allocator = m_Allocator;
    gFoundation = nullptr;
    this->~Foundation();
    allocator.deallocate(this);
}

void* KitObject::operator new(size_t size)
{
    void* memory = gFoundation ? gFoundation->getAllocator().allocate(size, "KitObject", __FILE__, __LINE__) : nullptr;
    // This form of operator new must not return null, so failure has to be thrown.
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void KitObject::operator delete(void* pointer)
{
    if (pointer && gFoundation)
        gFoundation->getAllocator().deallocate(pointer);
}

Foundation* GetFoundation()
{
    return gFoundation;
}

void ReportError(int32_t code, const char* message, const char* file, int line)
{
    if (gFoundation && (uint32_t(code) & gFoundation->getErrorLevel()))
        gFoundation->getErrorCallback().reportError(code, message, file, line);
}

bool IsFinite(float value)
{
    return std::isfinite(value);
}

bool IsFinite(const Vec3& value)
{
    return IsFinite(value.x) && IsFinite(value.y) && IsFinite(value.z);
}

bool IsValid(const Quat& value)
{
    const float lengthSquared = value.x * value.x + value.y * value.y + value.z * value.z + value.w * value.w;
    // The tolerance is on the squared length: a length of 1.0004 gives about 1.0008 and passes,
    // while 1.001 gives about 1.002 and fails.
    return IsFinite(lengthSquared) && std::fabs(lengthSquared - 1.0f) < 1e-3f;
}

bool IsValid(const Pose& value)
{
    return IsValid(value.q) && IsFinite(value.p);
}
} // namespace physics3d
