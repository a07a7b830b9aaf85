/*
 * Handles a clip's end of life, its class registration and the setting of its format facts, and
 * stores only the named object's part.
 */
#include "Runtime/Audio/SampleClip.h"

#include "Runtime/Objects/ClassRegistration.h"

SampleClip::~SampleClip()
{
    m_Sound.Release();
}

template<class TransferFunction>
void SampleClip::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SampleClip)

void SampleClip::RegisterClass()
{
    RegisterClassAfterBase<SampleClip, NamedObject>("SampleClip", false);
}

void SampleClip::CleanupBeforeDestroy()
{
    // The link goes before the base cleanup, so the list no longer reaches a clip being torn down.
    m_ModifiedLink.RemoveFromList();
    NamedObject::CleanupBeforeDestroy();
}

void SampleClip::SetFormat(int frequency, int channels, float length, int compressionFormat)
{
    m_Frequency = frequency;
    m_Channels = channels;
    m_Length = length;
    m_CompressionFormat = compressionFormat;
}
