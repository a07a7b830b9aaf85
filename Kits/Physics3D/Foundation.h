#pragma once
// The kit's foundation: the host's allocator and error callback, installed
// for every kit and Bullet allocation while the foundation lives. One
// foundation at a time; a second creation, or a version other than
// kKitVersion, fails with null.
// Threading: create and release on one thread with no other kit object
// alive; reports and allocations may come from any thread.
#include <cstddef>
#include <cstdint>

#include "Kits/Physics3D/Physics3DCallbacks.h"

namespace physics3d
{
class Foundation
{
public:
    AllocatorCallback& getAllocator() const { return m_Allocator; }
    ErrorCallback& getErrorCallback() const { return m_Errors; }
    // ErrorCode bits that reach the error callback; every bit by default.
    uint32_t getErrorLevel() const { return m_ErrorLevel; }
    void setErrorLevel(uint32_t mask) { m_ErrorLevel = mask; }
    // Restores Bullet's own allocator; every kit object must be gone.
    void release();

private:
    friend Foundation* CreateFoundation(uint32_t, AllocatorCallback&, ErrorCallback&);
    Foundation(AllocatorCallback& allocator, ErrorCallback& errors) : m_Allocator(allocator), m_Errors(errors) {}
    AllocatorCallback& m_Allocator;
    ErrorCallback& m_Errors;
    uint32_t m_ErrorLevel = 0xFFFFFFFFu;
};

Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors);
// The live foundation, null when none.
Foundation* GetFoundation();

// Kit objects are allocated through the foundation's allocator.
class KitObject
{
public:
    static void* operator new(size_t size);
    static void operator delete(void* pointer);
};

// Reports through the live foundation's error callback when its error
// level has the code's bit (nothing without a foundation).
void ReportError(int32_t code, const char* message, const char* file, int line);
#define PHYSICS3D_INVALID_PARAMETER(message) ::physics3d::ReportError(::physics3d::kErrorInvalidParameter, message, __FILE__, __LINE__)
#define PHYSICS3D_INVALID_OPERATION(message) ::physics3d::ReportError(::physics3d::kErrorInvalidOperation, message, __FILE__, __LINE__)

bool IsFinite(float value);
bool IsFinite(const Vec3& value);
bool IsValid(const Quat& value);  // finite and unit length within 1e-3
bool IsValid(const Pose& value);
} // namespace physics3d
