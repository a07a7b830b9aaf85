#pragma once
// SampleClip: the base of the audio clip assets. It keeps the format facts
// of a clip's sample data (rate, channels, length, compression), the one
// sound handle a clip opens, and its link in the sound manager's list of
// clips loaded on demand. Its own stored form is the named object's; the
// clip classes above it store the rest.
//
// Threading: main thread.

#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/Managers/NamedObject.h"

class SampleClip : public NamedObject
{
public:
    static constexpr int kClassID = 271;
    static constexpr int kCompressionAAC = 7;

    SampleClip(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    ~SampleClip() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Leaves the sound manager's list of clips loaded on demand.
    void CleanupBeforeDestroy() override;

    int GetFrequency() const { return m_Frequency; }         // Hz
    int GetChannelCount() const { return m_Channels; }
    float GetLength() const { return m_Length; }             // seconds
    int GetCompressionFormat() const { return m_CompressionFormat; }
    void SetFormat(int frequency, int channels, float length, int compressionFormat);

    SoundHandle& GetSoundHandle() { return m_Sound; }
    ListNode<SampleClip>& GetModifiedLink() { return m_ModifiedLink; }

protected:
    int m_Frequency = 0;
    int m_Channels = 0;
    float m_Length = 0.0f;
    int m_CompressionFormat = 0;   // 0 PCM, 7 AAC, ...
    SoundHandle m_Sound;
    ListNode<SampleClip> m_ModifiedLink{this};
};
