/*
 * Checks that the listener's state reaches the sound kit as the scene has it. The tests build game
 * objects, run the manager's Update or FixedUpdate by hand and read listener 0 back from the kit,
 * so a move shows only after the update that carries it. Velocity comes from movement over frame
 * time, so tests that look at it install a time manager first.
 */
#include <gtest/gtest.h>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"

namespace
{
using AudioListenerTest = SoundTest;

struct KitListener
{
    ksound::Vector position, velocity, forward, up;
};

// Reads from the kit and not from the component, so a test sees what the manager really handed
// over.
KitListener KitListenerOf(AudioManager& manager)
{
    KitListener listener = {};
    manager.GetFMODSystem()->get3DListenerAttributes(0, &listener.position, &listener.velocity, &listener.forward,
                                                      &listener.up);
    return listener;
}

TEST_F(AudioListenerTest, TheKitHearsWhereTheListenerIsAndHowItMoves)
{
    InstallTimeManager(true);   // 0.02 s frames
    Kyvex::GameObject& head = NewGameObject("Head", Vector3f(1, 2, 3));
    Add<AudioListener>(head);
    KitListener kit = KitListenerOf(*manager);
    EXPECT_EQ(kit.position.x, 1.0f);
    EXPECT_EQ(kit.velocity.x, 0.0f);   // enabled while moving: no velocity at first
    EXPECT_EQ(kit.forward.z, 1.0f);
    EXPECT_EQ(kit.up.y, 1.0f);
    MoveTo(head, Vector3f(1.1f, 2, 3));
    manager->Update();
    // 0.1 units in a 0.02 s frame make 5 units per second; 1.1f is not exact, hence the tolerance.
    EXPECT_NEAR(KitListenerOf(*manager).velocity.x, 5.0f, 1e-4);
}

// A frame that took no time gives no velocity (not an infinite one).
TEST_F(AudioListenerTest, AZeroTimeDeltaGivesNoVelocity)
{
    TimeManager& time = InstallTimeManager(false);
    ASSERT_EQ(time.GetDeltaTime(), 0.0f);
    Kyvex::GameObject& head = NewGameObject("Head");
    AudioListener& listener = Add<AudioListener>(head);
    MoveTo(head, Vector3f(4, 0, 0));
    manager->Update();
    EXPECT_EQ(listener.GetVelocity().x, 0.0f);
    EXPECT_EQ(KitListenerOf(*manager).velocity.x, 0.0f);
    // Only the velocity is dropped for such a frame; the new position still goes through.
    EXPECT_EQ(KitListenerOf(*manager).position.x, 4.0f);
}

TEST_F(AudioListenerTest, AListenerOnOrBelowABodyFollowsTheFixedStep)
{
    InstallTimeManager(true);
    Kyvex::GameObject& body = NewGameObject("Body");
    Add<TestRigidbody>(body);
    Kyvex::GameObject& head = NewGameObject("Head");
    SetParent(head, body);
    Add<AudioListener>(head);
    // Only the parent moves. The listener sits on the child, so the body has to be found further
    // up the hierarchy.
    MoveTo(body, Vector3f(0, 0, 2));
    manager->Update();
    EXPECT_EQ(KitListenerOf(*manager).position.z, 0.0f);
    manager->FixedUpdate();
    EXPECT_EQ(KitListenerOf(*manager).position.z, 2.0f);
}

// Of two listeners the one enabled last is the scene's, for the kit and
// for the sources' distances alike.
TEST_F(AudioListenerTest, OneListenerFeedsTheKitAndTheDistances)
{
    Add<AudioListener>(NewGameObject("Older", Vector3f(0, 0, 100)));
    AudioListener& newer = Add<AudioListener>(NewGameObject("Newer", Vector3f(0, 0, 2)));
    EXPECT_EQ(manager->GetFirstListener(), &newer);
    AudioSource& source = AddSource(NewGameObject("Speaker"));
    // Two frames show that the choice stays put and does not swap between the listeners from one
    // update to the next.
    for (int frame = 0; frame < 2; ++frame)
    {
        manager->Update();
        EXPECT_EQ(KitListenerOf(*manager).position.z, 2.0f) << frame;
        EXPECT_NEAR(source.GetAttenuation(), 0.5f, 1e-6) << frame;
    }
    newer.SetEnabled(false);
    manager->Update();
    EXPECT_EQ(KitListenerOf(*manager).position.z, 100.0f);
}

TEST_F(AudioListenerTest, TheListenersFiltersJoinTheEffectGroup)
{
    Kyvex::GameObject& head = NewGameObject("Head");
    // Added before the listener, so the filter has to be picked up when the listener itself is
    // added.
    AudioLowPassFilter& first = Add<AudioLowPassFilter>(head);
    Add<AudioListener>(head);
    ksound::DSP* groupHead = nullptr;
    manager->GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&groupHead);
    ksound::DSP* effect = nullptr;
    groupHead->getInput(0, &effect, nullptr);
    EXPECT_EQ(effect, first.GetDSP());
    // One added later joins too.
    AudioLowPassFilter& later = Add<AudioLowPassFilter>(head);
    ASSERT_NE(later.GetDSP(), nullptr);
    int outputs = 0;
    later.GetDSP()->getNumOutputs(&outputs);
    // One output means connected exactly once: 0 would be a loose unit, 2 a double connection.
    EXPECT_EQ(outputs, 1);
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}
} // namespace
