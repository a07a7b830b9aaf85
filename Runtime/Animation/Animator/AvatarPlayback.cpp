/*
 * Records copies of an Animator's memory as timed frames and finds them again by time. RecordFrame
 * moves the cursor on and stores there, dropping the oldest frame when a ring is full; FindFrame
 * walks from the oldest frame to the newest and moves the same cursor, so a later recording
 * continues from the frame found. The start, stop and cursor indices are all -1 or all set, and
 * Clear returns them to -1 together.
 */
#include "Runtime/Animation/Animator/AvatarPlayback.h"

#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Runtime/BlobCopy.h"
#include "Runtime/Foundation/Logging/Log.h"

namespace avatarplayback
{
constexpr const char* kFrameAllocationFailed = "Could not record Animator. Frame allocation has failed.";
}

AvatarPlayback::AvatarPlayback(MemLabelIdentifier label) : m_OwnAllocator(label), m_Allocator(&m_OwnAllocator) {}

AvatarPlayback::AvatarPlayback(torvane::memory::Allocator& allocator) : m_Allocator(&allocator) {}

AvatarPlayback::~AvatarPlayback()
{
    Clear();
}

void AvatarPlayback::SetFrameCapacity(int capacity)
{
    Clear();
    m_FrameCapacity = capacity;
    if (capacity > 0)
        m_Frames.resize(size_t(capacity));
}

int AvatarPlayback::Next(int index) const
{
    // Also turns -1 into 0, which gives the first recording its slot. In a ring of 3, index 2 is
    // followed by 0.
    return m_FrameCapacity > 0 ? (index + 1) % m_FrameCapacity : index + 1;
}

void AvatarPlayback::Release(Frame& frame)
{
    m_Allocator->Deallocate(frame.avatar);
    m_Allocator->Deallocate(frame.controller);
    // Resetting the slot drops the freed pointers, so a second Release cannot give the same blobs
    // back twice.
    frame = Frame{};
}

void AvatarPlayback::RecordFrame(torvane::AvatarMemory& avatar, torvane::ControllerMemory* controller, float dt)
{
    if (m_FrameCapacity == -1)
    {
        WarningString(avatarplayback::kFrameAllocationFailed);
        return;
    }
    Frame frame;
    // Read before the cursor moves, as the new time builds on the frame it still points to.
    frame.time = m_StartIndex == -1 ? 0.0f : m_Frames[size_t(m_Cursor)].time + dt;
    frame.avatar = torvane::CopyBlob(avatar, *m_Allocator);
    if (controller != nullptr && frame.avatar != nullptr)
        frame.controller = torvane::CopyBlob(*controller, *m_Allocator);
    if (frame.avatar == nullptr || (controller != nullptr && frame.controller == nullptr))
    {
        // Nothing recorded, nothing lost: the ring and the cursor stay.
        Release(frame);
        WarningString(avatarplayback::kFrameAllocationFailed);
        return;
    }
    m_Cursor = Next(m_Cursor);
    // In a ring of 3 the fourth recording lands on slot 0, which is the start, so the start moves
    // to 1. The first recording takes it from -1 to 0.
    if (m_Cursor == m_StartIndex || m_StartIndex == -1)
        m_StartIndex = Next(m_StartIndex);
    m_StopIndex = m_Cursor;
    if (m_FrameCapacity <= 0)
    {
        m_Frames.push_back(frame);
        return;
    }
    // The overwritten frame still owns its blobs, which would leak if the slot were simply
    // assigned.
    Release(m_Frames[size_t(m_Cursor)]);
    m_Frames[size_t(m_Cursor)] = frame;
}

float AvatarPlayback::FindFrame(float time, torvane::AvatarMemory*& avatar, torvane::ControllerMemory*& controller)
{
    avatar = nullptr;
    controller = nullptr;
    if (m_StartIndex == -1)
        return 0.0f;
    int found = m_StopIndex;
    for (int index = m_StartIndex;; index = Next(index))
    {
        // Strictly above: with times 0, 0.5 and 1, asking for 0.5 finds the frame at 1, and asking
        // for 2 falls back to the newest.
        if (m_Frames[size_t(index)].time > time)
        {
            found = index;
            break;
        }
        if (index == m_StopIndex)
            break;
    }
    m_Cursor = found;
    const Frame& frame = m_Frames[size_t(found)];
    avatar = frame.avatar;
    controller = frame.controller;
    return frame.time;
}

float AvatarPlayback::GetCursorTime() const
{
    return m_Cursor == -1 ? -1.0f : m_Frames[size_t(m_Cursor)].time;
}

void AvatarPlayback::Clear()
{
    for (Frame& frame : m_Frames)
        Release(frame);
    m_Frames.clear();
    // A ring is written by index, so its slots must exist before the next recording.
    if (m_FrameCapacity > 0)
        m_Frames.resize(size_t(m_FrameCapacity));
    m_StartIndex = m_StopIndex = m_Cursor = -1;
}
