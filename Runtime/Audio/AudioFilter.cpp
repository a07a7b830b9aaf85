/*
 * Manages the life of one built-in kit unit per filter component and gathers the units of a game
 * object for its effect chain. The unit is made lazily by CreateDSP, either on enabling or when
 * CollectAudioEffects asks for it; disabling merely bypasses it, and ReleaseDSP ends it. Derived
 * filters supply Update, which sends their values through SetParameters.
 */
#include "Runtime/Audio/AudioFilter.h"

#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectServices.h"

AudioFilter::AudioFilter(MemLabelIdentifier label, int mode, int dspType) : Behaviour(label, mode), m_DSPType(dspType)
{
}

template<class TransferFunction>
void AudioFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioFilter)

void AudioFilter::RegisterClass()
{
    RegisterClassAfterBase<AudioFilter, Behaviour>("AudioFilter", true);
}

void AudioFilter::CleanupBeforeDestroy()
{
    ReleaseDSP();
    Behaviour::CleanupBeforeDestroy();
}

void AudioFilter::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Sends freshly loaded values to a unit that already exists; without one, SetParameters
    // returns at once.
    Update();
}

void AudioFilter::AddToManager()
{
    const AudioManager* manager = GetAudioManagerPtr();
    if (!manager || manager->m_DisableAudio)
        return;
    // CreateDSP leaves an existing unit alone, which may still be bypassed from an earlier
    // disabling; hence the explicit setBypass(false) after the parameters are in.
    CreateDSP();
    Update();
    if (m_DSP)
        m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP)
        m_DSP->setBypass(true);
}

ksound::DSP* AudioFilter::GetOrCreateDSP()
{
    if (!m_DSP)
        CreateDSP();
    return m_DSP;
}

void AudioFilter::CreateDSP()
{
    const AudioManager* manager = GetAudioManagerPtr();
    ksound::System* system = manager ? manager->GetFMODSystem() : nullptr;
    if (!system || m_DSP)
        return;
    // A refused creation leaves no unit; the chain goes on without it.
    if (system->createDSPByType(ksound::DSPType(m_DSPType), &m_DSP) != ksound::OK)
    {
        m_DSP = nullptr;
        return;
    }
    // A chain may ask for the unit of a disabled filter; it then joins bypassed until AddToManager
    // switches it on.
    m_DSP->setBypass(!GetEnabled());
}

void AudioFilter::ReleaseDSP()
{
    if (!m_DSP)
        return;
    m_DSP->release();
    // Clearing the pointer lets CreateDSP make a new unit later and makes a second release do
    // nothing.
    m_DSP = nullptr;
}

void AudioFilter::SetParameters(std::initializer_list<Parameter> parameters)
{
    if (!m_DSP)
        return;
    for (const Parameter& parameter : parameters)
        m_DSP->setParameter(parameter.index, parameter.value);
}

void AudioFilter::ReleaseFilterDSPsOnGameObject(Kyvex::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kClassID))
            static_cast<AudioFilter&>(gameObject.GetComponentAtIndex(i)).ReleaseDSP();
}

void CollectAudioEffects(Kyvex::GameObject& gameObject, bool createScriptFilters, std::vector<ksound::DSP*>& out)
{
    auto scriptFilterDSP = GetScriptingServices().getScriptAudioFilterDSP;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const int classID = gameObject.GetComponentClassIDAtIndex(i);
        Kyvex::Component& component = gameObject.GetComponentAtIndex(i);
        ksound::DSP* dsp = nullptr;
        // The class test is what makes the static_cast valid. Only script components reach the
        // second branch, and they are skipped when no script service is installed.
        if (IsDerivedFrom(classID, AudioFilter::kClassID))
            dsp = static_cast<AudioFilter&>(component).GetOrCreateDSP();
        else if (IsDerivedFrom(classID, kClassID_MonoBehaviour) && scriptFilterDSP)
            dsp = static_cast<ksound::DSP*>(scriptFilterDSP(component, createScriptFilters));
        if (dsp)
            out.push_back(dsp);
    }
}
