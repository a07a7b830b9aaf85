// Script filters as the source, the listener and the manager use them: the
// scripting layer's units stood in for by pass-through units of the kit
// carrying an AudioCustomFilter.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
using Entry = AudioLogRecorder::Entry;

// The script components' units while alive. A component listed with a
// record gets a unit carrying it; one listed without gets a bare unit. With
// `renewOnCreate` every request that may create makes a new unit (as a
// restarted system's components do), the record moving to it.
class ScriptFilters
{
public:
    explicit ScriptFilters(AudioManager& manager) : m_Manager(manager)
    {
        gFilters = this;
        ScriptingServices services = GetScriptingServices();
        services.getScriptAudioFilterDSP = [](Object& component, bool create) -> void* {
            return gFilters ? gFilters->UnitOf(component, create) : nullptr;
        };
        SetScriptingServices(services);
    }
    // The units stay with the sources that play them; the records go.
    ~ScriptFilters()
    {
        for (auto& [component, unit] : m_Units)
            if (unit.dsp)
                unit.dsp->setUserData(nullptr);
        ScriptingServices services = GetScriptingServices();
        services.getScriptAudioFilterDSP = nullptr;
        SetScriptingServices(services);
        gFilters = nullptr;
    }
    // The component's record (null without one).
    AudioCustomFilter* Add(Object& component, bool withRecord = true)
    {
        Unit& unit = m_Units[&component];
        if (withRecord)
            unit.filter = std::make_unique<AudioCustomFilter>();
        return unit.filter.get();
    }
    ksound::DSP* Existing(Object& component) { return m_Units[&component].dsp; }
    bool renewOnCreate = false;

private:
    struct Unit
    {
        std::unique_ptr<AudioCustomFilter> filter;
        ksound::DSP* dsp = nullptr;
    };
    void* UnitOf(Object& component, bool create)
    {
        auto found = m_Units.find(&component);
        if (found == m_Units.end())
            return nullptr;
        Unit& unit = found->second;
        if (create && (renewOnCreate || !unit.dsp))
        {
            ksound::DSPDescription description = {};
            description.userdata = unit.filter.get();
            m_Manager.GetFMODSystem()->createDSP(&description, &unit.dsp);
        }
        return unit.dsp;
    }

    AudioManager& m_Manager;
    std::map<Object*, Unit> m_Units;
    static inline ScriptFilters* gFilters = nullptr;
};

using AudioScriptFilterTest = SoundTest;

TEST_F(AudioScriptFilterTest, ASourceWithoutAClipPlaysItsScriptFilter)
{
    ScriptFilters filters(*manager);
    Kyvex::GameObject& speaker = NewGameObject("Synth");
    AudioCustomFilter& filter = *filters.Add(Add<TestScriptBehaviour>(speaker));
    AudioSource& source = AddSource(speaker);
    source.Play();
    EXPECT_EQ(filter.owningSource, &source);
    ASSERT_FALSE(source.GetMainChannel().IsEmpty());
    EXPECT_TRUE(source.GetMainChannel()->HasFMODChannel());
    EXPECT_TRUE(source.IsPlaying());
    source.Stop(true);
    EXPECT_EQ(filter.owningSource, nullptr);
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

TEST_F(AudioScriptFilterTest, AScriptFilterServesWhicheverTookItFirst)
{
    ScriptFilters filters(*manager);
    Kyvex::GameObject& heard = NewGameObject("Heard");
    AudioCustomFilter& listenerFirst = *filters.Add(Add<TestScriptBehaviour>(heard));
    AudioListener& listener = Add<AudioListener>(heard);
    EXPECT_EQ(listenerFirst.owningListener, &listener);
    AudioSource& late = AddSource(heard);
    log.Clear();
    late.Play();
    EXPECT_EQ(log.Entries(),
              (std::vector<Entry>{{"GameObject has both an AudioSource and an AudioListener attached. While built-in "
                                   "filters like lowpass are instantiated separately, the custom script DSP filter "
                                   "components may only be used by either the AudioSource or AudioListener at a time. "
                                   "In this case it was attached to the AudioListener first, so it remains connected "
                                   "to this.",
                                   kLogTypeWarning}}));
    EXPECT_EQ(listenerFirst.owningSource, nullptr);

    Kyvex::GameObject& playing = NewGameObject("Playing");
    AudioCustomFilter& sourceFirst = *filters.Add(Add<TestScriptBehaviour>(playing));
    AudioSource& source = AddSource(playing);
    source.Play();
    log.Clear();
    Add<AudioListener>(playing);
    EXPECT_EQ(sourceFirst.owningSource, &source);
    EXPECT_EQ(sourceFirst.owningListener, nullptr);
    EXPECT_EQ(log.Entries(), (std::vector<Entry>{{"The script filter of this game object already filters its "
                                                  "AudioSource, so the AudioListener does not use it.",
                                                  kLogTypeWarning}}));
}

// A restart saves each script filter's bypass and gives it to the unit made
// again; a unit without a filter record follows its behaviour's enabled flag.
TEST_F(AudioScriptFilterTest, ScriptFiltersKeepTheirBypassAcrossARestart)
{
    ScriptFilters filters(*manager);
    Kyvex::GameObject& gameObject = NewGameObject("Filters");
    TestScriptBehaviour& recorded = Add<TestScriptBehaviour>(gameObject);
    TestScriptBehaviour& bare = Add<TestScriptBehaviour>(gameObject);
    filters.Add(recorded);
    filters.Add(bare, false);
    bare.SetEnabled(false);
    for (Object* behaviour : {static_cast<Object*>(&recorded), static_cast<Object*>(&bare)})
        GetScriptingServices().getScriptAudioFilterDSP(*behaviour, true);
    filters.Existing(recorded)->setBypass(true);
    filters.renewOnCreate = true;
    ksound::DSP* before = filters.Existing(recorded);
    manager->ResetSoundSystem();
    ASSERT_NE(filters.Existing(recorded), before);   // made again
    bool bypass = false;
    filters.Existing(recorded)->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    bypass = false;
    filters.Existing(bare)->getBypass(&bypass);
    EXPECT_TRUE(bypass);   // a disabled behaviour
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}
} // namespace
