// The Animator's side of recording and playback: frames taken from its
// avatar and controller memories, and a found frame restored into them.
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Runtime/BlobCopy.h"

// Record mode at negative speed counts as playback, because the Animator then steps back through
// its own frames; RecordFrame refuses that same case. At speed 0 it still records, with a delta of
// 0.
bool Animator::IsPlayingBack() const
{
    return m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecord && m_Speed < 0.0f);
}

void Animator::RecordFrame(float delta)
{
    // The mode first: an Animator that is not recording (the usual one)
    // does not look its controller up every frame.
    if (m_RecorderMode != kRecorderRecord || m_Speed < 0.0f || m_ControllerPlayable == nullptr || m_AvatarMemory == nullptr ||
        m_Controller.Resolve() == nullptr)
        return;
    auto* controllerMemory = const_cast<torvane::ControllerMemory*>(m_ControllerPlayable->GetControllerMemory());
    m_Recorder.RecordFrame(*m_AvatarMemory, controllerMemory, m_Speed * delta);
}

void Animator::SeekPlayback(float time, float)
{
    torvane::AvatarMemory* avatar = nullptr;
    torvane::ControllerMemory* controller = nullptr;
    const float frameTime = m_Recorder.FindFrame(time, avatar, controller);
    // A null avatar means no frame was found: the memories stay untouched and both times return to
    // zero.
    if (avatar == nullptr)
    {
        m_PlaybackDelta = m_PlaybackTime = 0.0f;
        return;
    }
    // Must come before the block is built, since it may replace the avatar memory and its size.
    CompactRecordedState();
    m_PlaybackTime = time;
    torvane::MemoryBlock<torvane::AvatarMemory> block{m_AvatarMemory, m_AvatarMemorySize, m_AvatarMemorySize != 0};
    const bool restored = torvane::RestoreAvatarMemory(*avatar, block, m_BindingAllocator);
    m_AvatarMemory = block.memory;
    // Size 0 marks a memory that is not one blob, so a later compaction copies it.
    m_AvatarMemorySize = restored ? block.blockSize : 0;
    if (!restored)
    {
        m_PlaybackDelta = m_PlaybackTime = 0.0f;
        return;
    }
    // What the frame does not cover: seeking 1.25 with a frame at 1.2 leaves 0.05, which
    // UpdateAvatarInput takes as its time step and then zeroes.
    m_PlaybackDelta = time - frameTime;
    if (controller != nullptr && m_ControllerPlayable != nullptr)
        m_ControllerPlayable->RestoreMemory(*controller);
}

void Animator::CompactRecordedState()
{
    if (m_Controller.Resolve() == nullptr || m_ControllerPlayable == nullptr)
        return;
    if (m_AvatarMemory != nullptr && m_AvatarMemorySize == 0)
    {
        size_t size = 0;
        // The old memory is destroyed only once the copy exists, so a failed copy leaves it in use
        // with size 0.
        if (torvane::AvatarMemory* blob = torvane::CopyBlob(*m_AvatarMemory, m_BindingAllocator, &size))
        {
            torvane::DestroyAvatarMemory(m_AvatarMemory, m_BindingAllocator);
            m_AvatarMemory = blob;
            m_AvatarMemorySize = size;
        }
    }
    m_ControllerPlayable->CompactMemory();
}
