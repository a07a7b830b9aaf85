/*
 * Makes, lends and drops the managed float arrays that carry samples to scripts. Init finds the
 * sizes and the scripting domain, then keeps two arrays behind strong handles; the getters lend a
 * kept array on an exact length match and otherwise make a fresh one. Reinit drops both and runs
 * Init again, so the DSP size follows the sound system's current settings.
 */
#include "Runtime/Audio/ScriptSampleBuffers.h"

#include <algorithm>

#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
bool SoundSystemDisabled()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return !manager || manager->m_DisableAudio;
}

ScriptingArrayPtr NewFloatArray(int length)
{
    auto make = GetScriptingServices().newFloatArray;
    return make ? make(length) : nullptr;
}

// A kept array with its strong handle, or nothing.
void Keep(int length, ScriptingArrayPtr& array, uint32_t& handle)
{
    array = NewFloatArray(length);
    auto strong = GetScriptingServices().createStrongHandle;
    // Handle 0 means that no strong handle was taken, and Forget then skips the free.
    handle = array && strong ? strong(array) : 0;
}

void Forget(ScriptingArrayPtr& array, uint32_t& handle)
{
    if (handle)
        if (auto free = GetScriptingServices().freeHandle)
            free(handle);
    handle = 0;
    array = nullptr;
}
} // namespace

ScriptSampleBuffers::ScriptSampleBuffers()
{
    Init();
}

ScriptSampleBuffers::~ScriptSampleBuffers() = default;

void ScriptSampleBuffers::Init()
{
    if (SoundSystemDisabled())
        return;
    std::lock_guard<std::mutex> dsp(dspLock);
    std::lock_guard<std::mutex> reader(pcmReaderLock);
    unsigned bufferLength = 0;
    int outputChannels = 0, maxInputChannels = 0;
    if (ksound::System* system = GetAudioManager().GetFMODSystem())
    {
        int count = 0;
        system->getDSPBufferSize(&bufferLength, &count);
        system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);
    }
    auto domain = GetScriptingServices().currentDomain;
    m_Domain = domain ? domain() : nullptr;
    if (!m_Domain)
        return;
    m_PCMReaderLength = kPCMReaderLength;
    Keep(m_PCMReaderLength, m_PCMReaderArray, m_PCMReaderHandle);
    // A buffer length of 1024 with 2 outputs and at most 6 inputs gives 1024 * 6 = 6144 floats;
    // with no sound system the length is 0.
    m_DSPLength = int(bufferLength) * std::max(outputChannels, maxInputChannels);
    Keep(m_DSPLength, m_DSPArray, m_DSPHandle);
}

void ScriptSampleBuffers::Release()
{
    if (SoundSystemDisabled())
        return;
    Forget(m_PCMReaderArray, m_PCMReaderHandle);
    Forget(m_DSPArray, m_DSPHandle);
}

void ScriptSampleBuffers::Reinit()
{
    Release();
    Init();
}

void ScriptSampleBuffers::AttachThread()
{
    if (Thread::CurrentThreadIsMainThread() || !m_Domain)
        return;
    if (auto attach = GetScriptingServices().attachThread)
        m_AttachedThread = attach(m_Domain);
}

ScriptingArrayPtr ScriptSampleBuffers::GetDSPArray(int length)
{
    // With 6144 floats kept, a request for 2048 gets a new array that no strong handle holds. The
    // result is null when the scripting services offer no array maker.
    return m_DSPArray && length == m_DSPLength ? m_DSPArray : NewFloatArray(length);
}

ScriptingArrayPtr ScriptSampleBuffers::GetPCMReaderArray(int length)
{
    return m_PCMReaderArray && length == m_PCMReaderLength ? m_PCMReaderArray : NewFloatArray(length);
}
