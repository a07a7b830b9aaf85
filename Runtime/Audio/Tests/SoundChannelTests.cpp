/*
 * Runs engine sound channels against the sound kit and checks both sides: what the channel's
 * parameter buffer holds and what the kit's channel reports back. A channel over a sound that is
 * still loading keeps its settings in the buffer until an update gives it a kit channel; over a
 * loaded sound the settings go straight through. The remaining cases cover failed kit calls, the
 * end callback, owner notification and the type tags carried in user data. Channel tests share the
 * fixture's manager, sound manager and log, while the last two tests need no audio manager.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Sound.h"
#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"

namespace
{
using SoundChannelTest = SoundTest;

// A source stand-in: remembers the channels it was told are gone.
class RecordingOwner : public SoundChannelOwner
{
public:
    // Keeps the bare pointer for comparison only; the instance may be gone by the time a test
    // looks at it.
    void OnChannelDestroyed(SoundChannelInstance* channel) override { destroyed.push_back(channel); }
    std::vector<SoundChannelInstance*> destroyed;
};

TEST_F(SoundChannelTest, ParametersSetWhileWaitingReachTheKitInOrderOnceItLoads)
{
    // The journal collects the names of kit calls in order, without arguments, so values are read
    // back from the kit separately further down.
    std::vector<std::string> journal;
    manager->GetFMODSystem()->setCallJournal(&journal);
    // Non-blocking opening leaves the sound unloaded until updates run, and none runs before the
    // empty-journal check, so each setter below meets a channel with no kit channel.
    SoundHandle handle = Open(ToneResource(), ksound::MODE_CREATESAMPLE | ksound::MODE_3D | ksound::MODE_NONBLOCKING);
    SoundChannel channel = handle.CreateChannel(true);
    SoundChannelInstance& waiting = *channel.Get();
    const ksound::Vector position{1, 2, 3};
    const ksound::ReverbChannelProperties reverb{0, -500, 0, nullptr};
    // Set in an order other than the kit's.
    waiting.set3DSpread(90);
    waiting.set3DPanLevel(0.5f);
    waiting.set3DMinMaxDistance(2, 20);
    waiting.set3DDopplerLevel(2);
    waiting.set3DAttributes(&position, nullptr);
    waiting.setPan(-0.5f);
    // All three delay types are set, last to first, because each has to keep its own slot in the
    // buffer. The journal shows only three equal setDelay entries, so the END value is read back
    // later to prove the slots were not mixed up.
    waiting.setDelay(ksound::DELAYTYPE_DSPCLOCK_PAUSE, 0, 90000);
    waiting.setDelay(ksound::DELAYTYPE_DSPCLOCK_END, 0, 80000);
    waiting.setDelay(ksound::DELAYTYPE_DSPCLOCK_START, 0, 100);
    waiting.setReverbProperties(&reverb);
    waiting.setPriority(10);
    waiting.setChannelGroup(manager->GetChannelGroup_FX_UseVolume());
    waiting.SetPositionPCM(20);
    waiting.SetLoop(true);
    waiting.setMute(true);
    // Volume and pitch are plain fields; assigning them does nothing until UpdateVolume and
    // UpdatePitch carry them on.
    waiting.volume = 0.5f;
    waiting.m_Pitch = 2.0f;
    waiting.UpdateVolume();
    waiting.UpdatePitch();
    bool playing = true;
    waiting.isPlaying(&playing);
    EXPECT_FALSE(playing);
    EXPECT_EQ(journal, std::vector<std::string>());   // nothing reached the kit

    // Must be an ASSERT: the code below dereferences the kit channel.
    ASSERT_TRUE(UpdateUntil(*sounds, [&] { return waiting.HasFMODChannel(); }));
    // The whole vector is compared, so an extra, missing or reordered call fails. User data is set
    // before the callback that reads it, and setPaused comes last, so nothing is heard before
    // every setting is in place.
    EXPECT_EQ(journal, (std::vector<std::string>{"setUserData", "setCallback", "setMute", "setMode", "setPosition",
                                                 "setChannelGroup", "setPriority", "setReverbProperties", "setDelay",
                                                 "setDelay", "setDelay", "setPan", "set3DAttributes",
                                                 "set3DDopplerLevel", "set3DMinMaxDistance", "set3DPanLevel",
                                                 "set3DSpread", "setVolume", "setFrequency", "setPaused"}));
    ksound::Channel& kit = waiting.GetFMODChannel();
    float frequency = 0, volume = 0, minimum = 0, maximum = 0;
    kit.getFrequency(&frequency);
    kit.getVolume(&volume);
    kit.get3DMinMaxDistance(&minimum, &maximum);
    EXPECT_EQ(frequency, 96000.0f);   // twice the sound's own rate
    EXPECT_EQ(volume, 0.5f);
    EXPECT_EQ(minimum, 2.0f);
    EXPECT_EQ(maximum, 20.0f);
    // The high word starts at 1 and the low word at 0, both unlike the expected 0 and 80000, so a
    // getDelay that wrote nothing would be noticed.
    unsigned hi = 1, lo = 0;
    kit.getDelay(ksound::DELAYTYPE_DSPCLOCK_END, &hi, &lo);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 80000u);
    ksound::ChannelGroup* group = nullptr;
    kit.getChannelGroup(&group);
    EXPECT_EQ(group, manager->GetChannelGroup_FX_UseVolume());
    EXPECT_FALSE(waiting.GetParameterBuffer().anyPending);
    // The kit was given a pointer to a local vector, so it is detached before that vector is
    // destroyed.
    manager->GetFMODSystem()->setCallJournal(nullptr);
}

TEST_F(SoundChannelTest, AStartedChannelPassesTheKitValuesItTakes)
{
    SoundHandle handle = Open(ToneResource(), ksound::MODE_CREATESAMPLE | ksound::MODE_3D);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel->HasFMODChannel());
    // Out-of-range values are accepted with OK. The kit then reads 0 and 0 for -1 and -5, 360 for
    // 400 and 1 for 1.5, while the buffer keeps the raw numbers.
    EXPECT_EQ(channel->set3DMinMaxDistance(-1, -5), ksound::OK);
    EXPECT_EQ(channel->set3DSpread(400), ksound::OK);
    EXPECT_EQ(channel->set3DPanLevel(1.5f), ksound::OK);
    float minimum = 1, maximum = 1, spread = 0, level = 0;
    channel->GetFMODChannel().get3DMinMaxDistance(&minimum, &maximum);
    channel->GetFMODChannel().get3DSpread(&spread);
    channel->GetFMODChannel().get3DPanLevel(&level);
    EXPECT_EQ(minimum, 0.0f);
    EXPECT_EQ(maximum, 0.0f);
    EXPECT_EQ(spread, 360.0f);
    EXPECT_EQ(level, 1.0f);
    // The buffer keeps what was asked for.
    EXPECT_EQ(channel->GetParameterBuffer().minDist, -1.0f);
    EXPECT_EQ(channel->GetParameterBuffer().maxDist, -5.0f);
    EXPECT_EQ(channel->GetParameterBuffer().spread, 400.0f);
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

TEST_F(SoundChannelTest, AFailedKitCallIsReportedFromTheChannelsSourceFile)
{
    SoundHandle handle = Open(ToneResource(), ksound::MODE_CREATESAMPLE | ksound::MODE_3D);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel->HasFMODChannel());
    ksound::InjectFailure("Channel::setVolume", ksound::ERR_INVALID_HANDLE);
    channel->UpdateVolume();
    ASSERT_EQ(log.Texts().size(), 1u);
    // The pattern accepts any line number but fixes the path and the text of the call, so renaming
    // mixVolume or m_FMODChannel in the channel's source breaks this test.
    EXPECT_TRUE(std::regex_match(log.Texts()[0],
                                 std::regex(R"(Runtime/Audio/sound/SoundChannel\(\d+\) : Error executing )"
                                            R"(m_FMODChannel->setVolume\(mixVolume\) \(An invalid object handle was used\.\))")))
        << log.Texts()[0];
}

TEST_F(SoundChannelTest, APCMPositionTheKitIsNotReadyForIsRetriedEachFrameSilently)
{
    SoundHandle handle = Open(ToneResource());
    SoundChannel channel = handle.CreateChannel(true);
    // Three failures cover the attempt inside SetPositionPCM and the two updates in the loop; the
    // fourth attempt, in the update after the loop, succeeds.
    ksound::InjectFailure("Channel::setPosition", ksound::ERR_NOTREADY, 3);
    // The caller gets OK although the kit refused, since the position stays pending in the buffer.
    EXPECT_EQ(channel->SetPositionPCM(1000), ksound::OK);
    unsigned position = 1;
    for (int frame = 0; frame < 2; ++frame)
    {
        sounds->Update();
        EXPECT_TRUE(channel->GetParameterBuffer().positionPCMPending) << frame;
        channel->GetFMODChannel().getPosition(&position, ksound::TIMEUNIT_PCM);
        EXPECT_EQ(position, 0u) << frame;
    }
    sounds->Update();
    EXPECT_FALSE(channel->GetParameterBuffer().positionPCMPending);
    channel->GetFMODChannel().getPosition(&position, ksound::TIMEUNIT_PCM);
    EXPECT_EQ(position, 1000u);
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

TEST_F(SoundChannelTest, TheEndCallbackOnlyTakesItsOwnChannels)
{
    SoundHandle handle = Open(ToneResource());
    SoundChannel channel = handle.CreateChannel(true);
    ksound::Channel kit = channel->GetFMODChannel();
    // Valid user data tagged as a sound instance rather than a channel: the callback has to check
    // the tag before treating the object as a channel.
    SoundUserDataGeneric foreign;
    foreign.Set(handle.GetInstance());
    for (void* userData : {static_cast<void*>(nullptr), static_cast<void*>(&foreign)})
    {
        ASSERT_EQ(kit.setUserData(userData), ksound::OK);
        SoundChannelInstance::FMODChannelCallback(&kit, ksound::CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
        EXPECT_FALSE(channel.IsEmpty());
    }
    // Its own user data, but not the end: nothing either.
    foreign.Set(channel.Get());
    // Now the user data does name this channel, so the callback type alone must keep it alive.
    kit.setUserData(&foreign);
    SoundChannelInstance::FMODChannelCallback(&kit, ksound::ChannelCallbackType(1), nullptr, nullptr);
    EXPECT_FALSE(channel.IsEmpty());
}

TEST_F(SoundChannelTest, AfterTheEndTheHandlesReadEmptyAndTheOwnerForgetsTheChannel)
{
    SoundHandle handle = Open(ToneResource("short.wav", 100));
    RecordingOwner owner;
    SoundChannel channel = handle.CreateChannel(false);
    SoundChannel copy = channel;
    // Taken before the end, because the handle reads empty afterwards.
    SoundChannelInstance* instance = channel.Get();
    instance->SetOwner(&owner);
    ASSERT_EQ(manager->GetFMODSystem()->advanceClock(1), ksound::OK);   // the 100 frames end in this block
    EXPECT_FALSE(channel.IsEmpty());   // the end arrives with the kit's update
    manager->GetFMODSystem()->update();
    EXPECT_TRUE(channel.IsEmpty());
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(owner.destroyed, std::vector<SoundChannelInstance*>{instance});
    EXPECT_EQ(sounds->GetChannelCount(), 0u);
    EXPECT_EQ(handle.GetInstance()->GetChannels().size_slow(), 0u);
}

TEST_F(SoundChannelTest, StoppingAWaitingChannelTellsItsOwnerAtOnce)
{
    SoundHandle handle = Open(ToneResource(), ksound::MODE_CREATESAMPLE | ksound::MODE_NONBLOCKING);
    RecordingOwner owner;
    SoundChannel channel = handle.CreateChannel(false);
    channel->SetOwner(&owner);
    // No kit channel exists yet, so no end callback could tell the owner; Stop has to do it
    // itself. The instance stays reachable through the handle, and its owner is cleared.
    channel->Stop();
    EXPECT_EQ(owner.destroyed, std::vector<SoundChannelInstance*>{channel.Get()});
    EXPECT_EQ(channel->GetOwner(), nullptr);
    EXPECT_TRUE(channel->IsStopped());
}

TEST(SoundKitErrors, AFailedCallIsLoggedWithItsCallTextAndTheKitsText)
{
    // No fixture here, so the test records the log itself.
    AudioLogRecorder log;
    struct Case
    {
        int result;
        const char* text;
    } const cases[] = {{ksound::ERR_INVALID_HANDLE, "An invalid object handle was used."},
                       {ksound::ERR_UNSUPPORTED, "A command issued was not supported by this object.  Possibly a "
                                                 "plugin without certain callbacks specified."},
                       {95, "Unknown error."},
                       {96, "Unknown error."},
                       {1000, "Unknown error."}};
    for (const Case& c : cases)
    {
        log.Clear();
        // The message carries the line of the CheckSoundKitCall, so that call must stay directly
        // below this one.
        const int line = __LINE__ + 1;
        EXPECT_FALSE(CheckSoundKitCall(c.result, "m_FMODChannel->stop()"));
        EXPECT_EQ(log.Texts(), std::vector<std::string>{"Runtime/Audio/Tests/SoundChannelTests(" +
                                                        std::to_string(line) + ") : Error executing " +
                                                        "m_FMODChannel->stop() (" + c.text + ")"});
    }
    log.Clear();
    EXPECT_TRUE(CheckSoundKitCall(0, "m_FMODChannel->stop()"));
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

TEST(SoundUserData, TheTypeTextsAndTheirTagsAreFixed)
{
    const std::string instance = SoundUserDataGeneric::GetUserDataString<SoundHandle::Instance>();
    const std::string channel = SoundUserDataGeneric::GetUserDataString<SoundChannelInstance>();
    EXPECT_EQ(instance, "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]");
    EXPECT_EQ(channel, "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]");
    // The texts differ only in the type name, 21 characters against 20, hence 88 and 87. Renaming
    // either type changes its text, and these expectations with it.
    EXPECT_EQ(instance.size(), 88u);
    EXPECT_EQ(channel.size(), 87u);
    EXPECT_EQ(SoundUserDataGeneric::GetTypeTag<SoundHandle::Instance>(), 0x56B3ECB8u);
    EXPECT_EQ(SoundUserDataGeneric::GetTypeTag<SoundChannelInstance>(), 0xB063B0DAu);
}
} // namespace
