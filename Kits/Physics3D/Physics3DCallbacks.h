#pragma once
// The interfaces through which the kit reaches its host: memory, error
// reports, task scheduling and pair filtering. The host implements them and
// keeps them alive while any kit object exists.
// Threading: the allocator and the error callback may be called from any
// thread that runs kit work; a dispatcher's submitTask likewise.
#include <cstddef>
#include <cstdint>

#include "Kits/Physics3D/Physics3DTypes.h"

namespace physics3d
{
class AllocatorCallback
{
public:
    virtual ~AllocatorCallback() = default;
    // 16-byte aligned memory of at least size bytes, or null.
    virtual void* allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void deallocate(void* pointer) = 0;
};

class ErrorCallback
{
public:
    virtual ~ErrorCallback() = default;
    virtual void reportError(int32_t code, const char* message, const char* file, int line) = 0;
};

// A unit of kit work handed to the dispatcher: the host calls run, then
// release, once each.
class Task
{
public:
    virtual ~Task() = default;
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void release() {}
};

class CpuDispatcher
{
public:
    virtual ~CpuDispatcher() = default;
    virtual void submitTask(Task& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
};

// Called once when two shapes' bounds first meet. Writes the pair flags and
// answers kFilterDefault, or answers kFilterSuppress (pair flags unused).
using FilterShader = uint16_t (*)(uint32_t attributes0, const FilterData& data0, uint32_t attributes1,
                                  const FilterData& data1, uint16_t& pairFlags, const void* constantBlock,
                                  uint32_t constantBlockSize);
} // namespace physics3d
