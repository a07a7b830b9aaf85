/*
 * Runs a script behaviour's audio filter as a custom unit in the sound kit's mixer. The main
 * thread creates and releases the unit, which carries the filter object as its user data; on the
 * mixer thread CustomFilterRead gets the filter back from there, copies the block into a shared
 * script array, invokes the script and writes the result out. A block the script does not handle
 * goes through PassThrough unchanged.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>

#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
// Where the reports of the unit's creation and release say they come from.
constexpr const char* kReportFile = "Runtime/Audio/AudioCustomFilter";
constexpr int kCreateReportLine = 67;
constexpr int kReleaseReportLine = 84;

// A block into the output: the channels both sides have, the others silent.
void PassThrough(const float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    // No mixing takes place: 2 channels into 6 copies two samples per frame and zeroes four, while
    // 6 into 2 keeps the first two and drops the rest.
    const int common = std::min(inChannels, outChannels);
    for (unsigned frame = 0; frame < length; ++frame)
    {
        const float* from = in + size_t(frame) * size_t(inChannels);
        float* to = out + size_t(frame) * size_t(outChannels);
        std::memmove(to, from, size_t(common) * sizeof(float));
        std::fill(to + common, to + outChannels, 0.0f);
    }
}

} // namespace

AudioCustomFilter::AudioCustomFilter(Behaviour& behaviour) : m_Behaviour(&behaviour)
{
    // The arrays are made here, on the main thread, before a block needs them.
    if (AudioManager* manager = GetAudioManagerPtr(); manager && !manager->m_DisableAudio)
        manager->GetScriptFilterBuffers();
    CreateCustomDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    // The unit points back to this object through its user data, so it has to be gone before the
    // object is.
    ReleaseCustomDSP();
}

ksound::DSP* AudioCustomFilter::GetOrCreateCustomDSP()
{
    if (!m_DSP)
        CreateCustomDSP();
    return m_DSP;
}

void AudioCustomFilter::CreateCustomDSP()
{
    const AudioManager* manager = GetAudioManagerPtr();
    ksound::System* system = manager && !manager->m_DisableAudio ? manager->GetFMODSystem() : nullptr;
    // An existing unit is kept, so calling this again neither leaks nor replaces it. With audio
    // off nothing is made, and GetOrCreateCustomDSP tries again on its next call.
    if (!system || m_DSP || !m_Behaviour)
        return;
    ksound::DSPDescription dspdesc = {};
    dspdesc.read = CustomFilterRead;
    dspdesc.userdata = this;
    if (const int result = system->createDSP(&dspdesc, &m_DSP); result != ksound::OK)
    {
        m_DSP = nullptr;
        ReportSoundKitError(result, kReportFile, kCreateReportLine,
                            "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)");
        return;
    }
    // Bypassed until its source or listener enables it.
    m_DSP->setBypass(true);
}

void AudioCustomFilter::ReleaseCustomDSP()
{
    if (!m_DSP)
        return;
    // The source is stopped while the unit it plays through still exists.
    if (owningSource)
        owningSource->Stop(true);
    // The kit waits here while the mixer runs the unit: after this no block
    // reaches this filter or its behaviour.
    if (const int result = m_DSP->release(); result != ksound::OK)
        ReportSoundKitError(result, kReportFile, kReleaseReportLine, "m_DSP->release()");
    m_DSP = nullptr;
}

ksound::Result AudioCustomFilter::CustomFilterRead(ksound::DSPState* state, float* in, float* out, unsigned length,
                                        int inChannels, int outChannels)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    auto* filter = static_cast<AudioCustomFilter*>(userData);
    if (!filter || !filter->m_Behaviour || !filter->m_Behaviour->GetEnabled())
    {
        PassThrough(in, out, length, inChannels, outChannels);
        return ksound::OK;
    }
    filter->inCallback = true;
    ScriptSampleBuffers& buffers = GetAudioManager().GetScriptFilterBuffers();
    buffers.AttachThread();
    bool rewritten = false;
    {
        std::lock_guard<std::mutex> guard(buffers.dspLock);
        const ScriptingServices& scripting = GetScriptingServices();
        // Samples, not frames: 1024 frames of 2 channels need an array of 2048 floats.
        const int count = int(length) * inChannels;
        ScriptingArrayPtr array = buffers.GetDSPArray(count);
        float* samples = array && scripting.floatArrayData ? scripting.floatArrayData(array) : nullptr;
        if (samples && scripting.invokeAudioFilterRead)
        {
            // The script works on this copy, so the input stays intact for the fallback below if
            // the script does not run to its end.
            std::memcpy(samples, in, size_t(count) * sizeof(float));
            if (scripting.invokeAudioFilterRead(*filter->m_Behaviour, array, inChannels) == kAudioFilterScriptRan)
            {
                // Copied out while dspLock is still held, because the array is shared and another
                // filter's block could overwrite it afterwards.
                PassThrough(samples, out, length, inChannels, outChannels);
                rewritten = true;
            }
        }
    }
    if (!rewritten)
        PassThrough(in, out, length, inChannels, outChannels);
    filter->inCallback = false;
    return ksound::OK;
}
