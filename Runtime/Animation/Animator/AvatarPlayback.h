#pragma once
// AvatarPlayback: an Animator's recorder, a buffer of frames, each a blob
// copy of the avatar memory and of the controller memory with a time stamp
// (seconds since the first frame). Recording appends (unbounded storage) or
// overwrites the oldest frame of a ring; playback finds the frame at a time
// and hands out its copies for the owner to restore. It stores and restores
// only; the evaluation is untouched.
//
// Frame capacity: -1 = no frame storage prepared (recording warns and keeps
// nothing), 0 or less = unbounded, above 0 = a ring of that many frames.
//
// Threading: the owning Animator's thread. Ownership: every blob comes from
// the recorder's allocator and is given back by Clear or the destructor.
#include <vector>

#include "Runtime/Serialize/Transfer/BlobAllocator.h"

namespace torvane
{
struct AvatarMemory;
struct ControllerMemory;
}

class AvatarPlayback
{
public:
    struct Frame
    {
        torvane::AvatarMemory* avatar = nullptr;
        torvane::ControllerMemory* controller = nullptr; // null: recorded without controller memory
        float time = 0.0f;                               // seconds since the first frame
    };

    // Blobs from a TorvaneAllocator over `label`.
    explicit AvatarPlayback(MemLabelIdentifier label);
    // Blobs from `allocator`, which outlives the recorder.
    explicit AvatarPlayback(torvane::memory::Allocator& allocator);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Clears, then prepares storage for `capacity` frames (see above).
    void SetFrameCapacity(int capacity);
    // A new frame dt after the cursor frame (0 for the first); the warning
    // "Could not record Animator. Frame allocation has failed." without
    // storage or when a copy cannot be had, and then nothing changes.
    void RecordFrame(torvane::AvatarMemory& avatar, torvane::ControllerMemory* controller, float dt);
    // The first frame from the oldest on whose time is above `time`, else
    // the newest; it becomes the cursor. Its time, or 0 with null blobs when
    // nothing is recorded.
    float FindFrame(float time, torvane::AvatarMemory*& avatar, torvane::ControllerMemory*& controller);
    // The cursor frame's time, -1 without a cursor.
    float GetCursorTime() const;
    // Gives back every frame's blobs and empties the frames; the capacity stays.
    void Clear();

    int GetFrameCapacity() const { return m_FrameCapacity; }
    int GetStartIndex() const { return m_StartIndex; }
    int GetStopIndex() const { return m_StopIndex; }
    int GetCursor() const { return m_Cursor; }
    const std::vector<Frame>& GetFrames() const { return m_Frames; }

private:
    int Next(int index) const;
    void Release(Frame& frame);

    std::vector<Frame> m_Frames;
    int m_FrameCapacity = -1;
    int m_StartIndex = -1; // oldest frame, -1 while nothing is recorded
    int m_StopIndex = -1;  // newest frame
    int m_Cursor = -1;     // last recorded or last found
    torvane::memory::TorvaneAllocator m_OwnAllocator{kMemAnimation};
    torvane::memory::Allocator* m_Allocator;
};
