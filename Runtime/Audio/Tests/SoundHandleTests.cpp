/*
 * Runs sound handles, their instances and their channels against a live sound manager and checks
 * what each step leaves behind. A test opens a short WAV through the fixture, either blocking or
 * on the kit's loading thread, plays it by way of a channel, and then reads load states, the
 * manager's counts and the recorded log. Loads opened as non-blocking move on when the manager is
 * updated, and released or disposed sounds stay queued until an update or a flush, so the place of
 * each Update call matters. Kit errors are forced through the injection hook. The last two tests
 * expect the process itself to end.
 */
#include <gtest/gtest.h>

#include "Kits/Sound/Sound.h"
#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Audio/sound/SoundChecks.h"

namespace
{
using SoundHandleTest = SoundTest;
using Entry = AudioLogRecorder::Entry;

// Asks the kit itself rather than the channel's own flags. The order of the tests matters: an
// empty handle is caught before it is dereferenced, and the kit channel is fetched only once there
// is one. A query that fails counts as not playing.
bool KitPlaying(SoundChannel& channel)
{
    bool playing = false;
    return channel.Get() && channel->HasFMODChannel() && channel->GetFMODChannel().isPlaying(&playing) == ksound::OK &&
           playing;
}

TEST_F(SoundHandleTest, ABlockingOpenTheKitRefusesAsNotABankIsRetriedOnce)
{
    const StreamedResource resource = ToneResource();
    struct Case
    {
        // How many createSound calls in a row fail. With 1 the first open is refused and the retry
        // succeeds; with 2 the retry is refused too and the handle ends in None.
        int injectedFailures;
        bool opens;
    } const cases[] = {{0, true}, {1, true}, {2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.injectedFailures);
        log.Clear();
        // The count 0 must skip the hook: tests below pass 0 to make a failure that does not run
        // out.
        if (c.injectedFailures)
            ksound::InjectFailure("System::createSound", ksound::ERR_FORMAT, c.injectedFailures);
        SoundHandle handle = Open(resource);
        EXPECT_EQ(handle.GetLoadState(), c.opens ? SoundHandle::Loaded : SoundHandle::None);
        const std::vector<Entry> refused = {{"Error: Cannot create FMOD::Sound instance for resource " +
                                                 resource.m_Source +
                                                 ", (The data is not of a supported or expected format.)",
                                             kLogTypeError}};
        // Compares the whole log, so a retry that succeeds must leave no trace, and two refusals
        // must give one error rather than two.
        EXPECT_EQ(log.Entries(), c.opens ? std::vector<Entry>() : refused);
    }
    SoundHandle missing = Open(StreamedResource{Temp("missing.wav"), 0, 10});
    EXPECT_TRUE(missing.IsEmpty());
    // Only the newest text is read, because the refusal from the last case is still in the log.
    EXPECT_EQ(log.Texts().back(),
              "Error: Cannot create FMOD::Sound instance for resource " + Temp("missing.wav") + ", (File not found.)");
}

TEST_F(SoundHandleTest, AResourcePast4GiBIsRefusedWithTheCreationError)
{
    const StreamedResource tone = ToneResource();
    // 4294967296, one more than 32 bits can hold. The cast comes before the shift because shifting
    // a 32-bit int by 32 is undefined.
    const uint64_t past = uint64_t(1) << 32;
    // The first resource starts at the limit and is only 100 bytes long, the second starts at 0
    // and is as long as the limit, so offset and size are each refused on their own.
    for (StreamedResource resource : {StreamedResource{tone.m_Source, past, 100},
                                      StreamedResource{tone.m_Source, 0, past}})
    {
        log.Clear();
        EXPECT_TRUE(Open(resource).IsEmpty());
        EXPECT_EQ(log.Texts(), std::vector<std::string>{"Error: Cannot create FMOD::Sound instance for resource " +
                                                        tone.m_Source + ", (A parameter is out of range.)"});
    }
    EXPECT_EQ(sounds->GetLoadedCount(), 0u);
}

TEST_F(SoundHandleTest, AContainerWithoutSubsoundsIsLoadedInOnePoll)
{
    // A non-blocking open returns at once with an instance that is still loading its container,
    // and the manager counts it as loading, not loaded.
    SoundHandle handle = Open(ToneResource(), ksound::MODE_CREATESAMPLE | ksound::MODE_NONBLOCKING);
    SoundHandle::Instance* instance = handle.GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(handle.GetLoadState(), SoundHandle::LoadingContainer);
    EXPECT_EQ(sounds->GetLoadingCount(), 1u);
    ksound::Sound* container = instance->GetContainer();
    ksound::OpenState state = ksound::OPENSTATE_LOADING;
    // Waits by asking the kit directly instead of updating the manager, so the instance still
    // believes it is loading when the loop ends. The wait is bounded at 2000 rounds of at least a
    // millisecond.
    for (int wait = 0; wait < 2000 && state != ksound::OPENSTATE_READY; ++wait)
    {
        container->getOpenState(&state, nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // This single poll must carry the state from LoadingContainer to Loaded. With no subsound to
    // fetch, the container itself becomes the sound and the container pointer is cleared, so one
    // kit sound is not held under two roles.
    instance->UpdateLoadState();
    EXPECT_EQ(handle.GetLoadState(), SoundHandle::Loaded);
    EXPECT_EQ(instance->GetSound(), container);
    EXPECT_EQ(instance->GetContainer(), nullptr);
    sounds->Update();
    EXPECT_EQ(sounds->GetLoadingCount(), 0u);
    EXPECT_EQ(sounds->GetLoadedCount(), 1u);
}

TEST_F(SoundHandleTest, TheLastHandleOfALoadedSoundFreesItAtTheNextUpdate)
{
    SoundHandle handle = Open(ToneResource());
    SoundHandle copy = handle;
    // Copying a handle shares the instance and raises its count. Releasing the copy brings it back
    // to 1 and queues nothing; only the release that reaches 0 puts the instance in the disposed
    // queue, which the next Update empties.
    EXPECT_EQ(handle.GetInstance()->GetHandleCount(), 2);
    copy.Release();
    EXPECT_EQ(sounds->GetDisposedCount(), 0u);
    handle.Release();
    EXPECT_EQ(sounds->GetDisposedCount(), 1u);
    sounds->Update();
    EXPECT_EQ(sounds->GetDisposedCount(), 0u);
    EXPECT_EQ(sounds->GetLoadedCount(), 0u);

    // One still loading is not queued when its last handle goes.
    ksound::InjectFailure("Sound::getOpenState", ksound::ERR_INTERNAL, 0);
    // Uses a second file and a load that cannot finish, so the instance is certain to be loading
    // when its only handle is released. It stays in the loading count after the update.
    SoundHandle loading = Open(ToneResource("other.wav"), ksound::MODE_CREATESAMPLE | ksound::MODE_NONBLOCKING);
    loading.Release();
    sounds->Update();
    EXPECT_EQ(sounds->GetDisposedCount(), 0u);
    EXPECT_EQ(sounds->GetLoadingCount(), 1u);
}

TEST_F(SoundHandleTest, ASoundDisposedWhileLoadingIsReleasedAndTheFlushEnds)
{
    // The kit never tells the sound's state: it stays loading.
    ksound::InjectFailure("Sound::getOpenState", ksound::ERR_INTERNAL, 0);
    SoundHandle handle = Open(ToneResource(), ksound::MODE_CREATESAMPLE | ksound::MODE_NONBLOCKING);
    SoundHandle::Instance* instance = handle.GetInstance();
    sounds->Update();
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::LoadingContainer);
    // Unlike releasing the last handle, an explicit Dispose queues the instance even while it
    // loads, and empties the handles that point to it at once.
    instance->Dispose();
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_EQ(sounds->GetDisposedCount(), 1u);
    // The flush must not wait for the sound to become ready, since the injected failure means that
    // never happens. Both the disposed and the loading counts have to reach 0.
    sounds->FlushDisposedSounds();
    EXPECT_EQ(sounds->GetDisposedCount(), 0u);
    EXPECT_EQ(sounds->GetLoadingCount(), 0u);
}

TEST_F(SoundHandleTest, ASecondPlayOfASingleChannelSoundOpensAnotherAndBothPlay)
{
    // Looped because the tone lasts only 4800 / 48000 = 0.1 seconds; unlooped, the first channel
    // could run out before both are checked.
    SoundHandle handle =
        Open(ToneResource(), ksound::MODE_CREATESAMPLE | ksound::MODE_LOOP_NORMAL, kSoundSingleChannel);
    SoundHandle::Instance* first = handle.GetInstance();
    SoundChannel one = handle.CreateChannel(false);
    EXPECT_EQ(handle.GetInstance(), first);
    // The single channel of the first instance is taken, so this call opens a second instance of
    // the same resource and moves the handle on to it.
    SoundChannel two = handle.CreateChannel(false);
    SoundHandle::Instance* second = handle.GetInstance();
    EXPECT_NE(second, first);
    // The two instances form a closed ring, each the other's next.
    EXPECT_EQ(first->GetRingNext(), second);
    EXPECT_EQ(second->GetRingNext(), first);
    EXPECT_TRUE(KitPlaying(one));
    EXPECT_TRUE(KitPlaying(two));
    EXPECT_EQ(sounds->GetLoadedCount(), 2u);

    // The first instance lives on through its channel's handle only.
    one->Stop();
    // Stopping the channel drops the last reference to the first instance, since the handle has
    // moved to the second. It is queued now and freed by the update.
    EXPECT_TRUE(one.IsEmpty());
    EXPECT_EQ(sounds->GetDisposedCount(), 1u);
    sounds->Update();
    EXPECT_EQ(sounds->GetLoadedCount(), 1u);
    // A ring of one points to itself rather than to null, so the freed instance has been unlinked.
    EXPECT_EQ(second->GetRingNext(), second);
    EXPECT_TRUE(KitPlaying(two));
}

TEST_F(SoundHandleTest, PlayingADisposedSoundLogsAndGivesNoChannel)
{
    SoundHandle handle = Open(ToneResource());
    // Disposed through the manager while the handle still exists. Playing then gives an empty
    // channel and exactly one error.
    sounds->DisposeSound(*handle.GetInstance());
    EXPECT_TRUE(handle.CreateChannel(false).IsEmpty());
    EXPECT_EQ(log.Entries(), (std::vector<Entry>{{"Error: Trying to play disposed sound!\n", kLogTypeError}}));
    // A handle that never had an instance takes the same calls without one: no channel, and the
    // state None.
    EXPECT_TRUE(SoundHandle().CreateChannel(false).IsEmpty());
    EXPECT_EQ(SoundHandle().GetLoadState(), SoundHandle::None);
}

TEST_F(SoundHandleTest, ASoundPlayedWhileLoadingStartsInTheUpdateThatFinishesTheLoad)
{
    SoundHandle handle = Open(ToneResource(), ksound::MODE_CREATESAMPLE | ksound::MODE_NONBLOCKING);
    // A play during the load gives a real channel that waits without a kit channel behind it.
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsEmpty());
    EXPECT_TRUE(channel->IsWaiting());
    EXPECT_FALSE(channel->HasFMODChannel());
    // UpdateUntil tests its condition straight after each Update, so the checks below see the
    // state left by the very update that finished the load. The channel must have started in it,
    // not one update later.
    ASSERT_TRUE(UpdateUntil(*sounds, [&] { return handle.GetLoadState() == SoundHandle::Loaded; }));
    EXPECT_TRUE(channel->HasFMODChannel());
    EXPECT_FALSE(channel->IsWaiting());
    EXPECT_TRUE(KitPlaying(channel));
    EXPECT_EQ(sounds->GetLoadedCount(), 1u);

    // Stopped before the load finished: never started, and the sound goes.
    SoundHandle other = Open(ToneResource("other.wav"), ksound::MODE_CREATESAMPLE | ksound::MODE_NONBLOCKING);
    SoundChannel stopped = other.CreateChannel(false);
    stopped->Stop();
    // Stopping a waiting channel marks it stopped but does not empty its handle yet; that happens
    // when the load ends and the sound is dropped, which empties the sound's handle as well.
    EXPECT_TRUE(stopped->IsStopped());
    ASSERT_TRUE(UpdateUntil(*sounds, [&] { return other.IsEmpty(); }));
    EXPECT_TRUE(stopped.IsEmpty());
    // The one left is the first tone, still held by its handle.
    EXPECT_EQ(sounds->GetLoadedCount(), 1u);
}

TEST_F(SoundHandleTest, PlayFailuresLogTheirTexts)
{
    const StreamedResource resource = ToneResource();
    struct Case
    {
        ksound::Result result;
        Entry logged;
        // Whether the play is put off rather than given up. Not ready is a passing condition, so
        // the channel is kept and a warning logged; any internal error gives an empty channel and
        // an error.
        bool waits;
    } const cases[] = {
        {ksound::ERR_NOTREADY,
         {"Streaming system overload -- deferring playback. FMOD Error: The data is not ready yet.", kLogTypeWarning},
         true},
        {ksound::ERR_INTERNAL,
         {"Sound could not be played. FMOD Error: An internal error occurred.", kLogTypeError},
         false},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        SoundHandle handle = Open(resource);
        // Fails one call only, so the deferred play succeeds when the update tries it again.
        ksound::InjectFailure("System::playSound", c.result, 1);
        SoundChannel channel = handle.CreateChannel(false);
        EXPECT_EQ(log.Entries(), std::vector<Entry>{c.logged});
        EXPECT_EQ(channel.IsEmpty(), !c.waits);
        if (!c.waits)
            continue;
        // The deferred channel starts at the next update.
        EXPECT_TRUE(channel->IsWaiting());
        sounds->Update();
        EXPECT_TRUE(KitPlaying(channel));
    }
}

TEST_F(SoundHandleTest, PlaysBeyondTheVirtualChannelsAreRefused)
{
    // The fixture has already started a manager with its usual settings. It is torn down and only
    // the base SetUp is run, so that the voice count can be set before the manager starts.
    TearDown();
    AudioTest::SetUp();
    NewManager().m_VirtualVoiceCount = 1;
    StartManagerOnWav();
    // The pointer from the first SetUp belonged to the manager just torn down and has to be
    // fetched again.
    sounds = manager->GetSoundManager();
    SoundHandle handle = Open(ToneResource());
    SoundChannel first = handle.CreateChannel(false);
    SoundChannel second = handle.CreateChannel(false);
    EXPECT_TRUE(KitPlaying(first));
    // One virtual voice is allowed and the first channel holds it, so the second play is refused
    // with a warning and does not add to the channel count.
    EXPECT_TRUE(second.IsEmpty());
    EXPECT_EQ(log.Entries(),
              (std::vector<Entry>{{"Ran out of virtual channels. Sound will not be played.", kLogTypeWarning}}));
    EXPECT_EQ(sounds->GetChannelCount(), 1u);
}

TEST_F(SoundHandleTest, AnAACClipLoopsAfterItsPrimingFrames)
{
    auto* clip = static_cast<SampleClip*>(Object::CreateByClassID(SampleClip::kClassID, 0, kMemBaseObject));
    clip->SetFormat(44100, 1, 1.0f, SampleClip::kCompressionAAC);
    // The file holds 48510 frames, more than the 44100 that the loop below spans, so a loop over
    // the whole file would show.
    const StreamedResource resource = Resource(WriteWav("aac.wav", 44100, Constant(0.5f, 48510)));
    SoundHandle handle = Open(resource, ksound::MODE_CREATESAMPLE, 0, PPtr<SampleClip>(clip));
    unsigned start = 0, end = 0;
    handle.GetInstance()->GetSound()->getLoopPoints(&start, ksound::TIMEUNIT_PCM, &end, ksound::TIMEUNIT_PCM);
    EXPECT_EQ(start, 2112u);
    // 2112 + 44100 = 46212: the end lies 44100 frames after the start, well before the end of the
    // file.
    EXPECT_EQ(end, 46212u);
    // Other formats keep the whole sound.
    clip->SetFormat(44100, 1, 1.0f, 0);
    // The last argument asks for a sound of its own, so the loop points are worked out anew for
    // the changed format. They then run from 0 to 48509, the last of 48510 frames, so the end
    // point is inclusive.
    SoundHandle plain = sounds->GetHandle(resource, -1, ksound::MODE_CREATESAMPLE, 0, PPtr<SampleClip>(clip), true);
    plain.GetInstance()->GetSound()->getLoopPoints(&start, ksound::TIMEUNIT_PCM, &end, ksound::TIMEUNIT_PCM);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 48509u);
    DeleteSingleObject(clip);
}

TEST_F(SoundHandleTest, OnlyShareableSoundsAreHandedOutAgain)
{
    const StreamedResource resource = ToneResource();
    // Clips never share: each load opens its own sound.
    SoundHandle first = Open(resource), second = Open(resource);
    EXPECT_NE(first.GetInstance(), second.GetInstance());
    // Asking for a shareable sound does not hand out one that was opened without the flag, even
    // for the same resource and mode.
    SoundHandle shared = Open(resource, ksound::MODE_CREATESAMPLE, kSoundShareable);
    EXPECT_NE(shared.GetInstance(), first.GetInstance());
    // Same resource, mode and flag: the instance is found again while the handle above keeps it
    // alive.
    EXPECT_EQ(Open(resource, ksound::MODE_CREATESAMPLE, kSoundShareable).GetInstance(), shared.GetInstance());
    EXPECT_NE(Open(resource, ksound::MODE_CREATESAMPLE | ksound::MODE_LOOP_NORMAL).GetInstance(), shared.GetInstance());
    // The last argument forces a new instance although a matching shareable one exists.
    SoundHandle forced = sounds->GetHandle(resource, -1, ksound::MODE_CREATESAMPLE, kSoundShareable, PPtr<SampleClip>(),
                                           true);
    EXPECT_NE(forced.GetInstance(), shared.GetInstance());
}

TEST_F(SoundHandleTest, AKitSoundIsWrappedOnce)
{
    ksound::Sound* sound = nullptr;
    const std::string path = WriteWav("made.wav", 48000, Constant(0.5f, 480));
    ASSERT_EQ(manager->GetFMODSystem()->createSound(path.c_str(), ksound::MODE_CREATESAMPLE, nullptr, &sound),
              ksound::OK);
    SoundHandle wrapped = sounds->GetHandleFromFMODSound(sound, 0, PPtr<SampleClip>());
    EXPECT_EQ(wrapped.GetLoadState(), SoundHandle::Loaded);
    EXPECT_EQ(wrapped.GetInstance()->GetMode(), ksound::MODE_CREATESAMPLE);
    // Wrapping the same kit sound again must find the first instance; two instances over one kit
    // sound would each manage its lifetime. A null sound gives an empty handle.
    EXPECT_EQ(sounds->GetHandleFromFMODSound(sound, 0, PPtr<SampleClip>()).GetInstance(), wrapped.GetInstance());
    EXPECT_TRUE(sounds->GetHandleFromFMODSound(nullptr, 0, PPtr<SampleClip>()).IsEmpty());
}

TEST_F(SoundHandleTest, UnloadingAClipDisposesEveryInstanceOfItsSound)
{
    auto* clip = static_cast<SampleClip*>(Object::CreateByClassID(SampleClip::kClassID, 0, kMemBaseObject));
    // Taken by reference, so the assignment below fills the clip's own handle, the one that
    // unloading works on.
    SoundHandle& handle = clip->GetSoundHandle();
    handle = Open(ToneResource(), ksound::MODE_CREATESAMPLE | ksound::MODE_LOOP_NORMAL, kSoundSingleChannel,
                  PPtr<SampleClip>(clip));
    SoundChannel one = handle.CreateChannel(false);
    SoundChannel two = handle.CreateChannel(false);
    sounds->RegisterModifiedClip(*clip);
    // Registering twice must be harmless: the clip has a single list link, and one unload has to
    // take it off the list.
    sounds->RegisterModifiedClip(*clip);
    EXPECT_TRUE(clip->GetModifiedLink().IsInList());
    sounds->UnloadDynamicClip(*clip);
    EXPECT_FALSE(clip->GetModifiedLink().IsInList());
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_TRUE(one.IsEmpty());
    EXPECT_TRUE(two.IsEmpty());
    // Two instances, because the second play of a single-channel sound opened another. Unloading
    // must reach both, not just the one the clip's handle has moved to.
    EXPECT_EQ(sounds->GetDisposedCount(), 2u);
    sounds->Update();
    EXPECT_EQ(sounds->GetDisposedCount(), 0u);
    EXPECT_EQ(sounds->GetLoadedCount(), 0u);
    DeleteSingleObject(clip);
}

TEST_F(SoundHandleTest, ClosingTheSystemEndsEveryChannelAndEmptiesEveryHandle)
{
    SoundHandle loaded = Open(ToneResource(), ksound::MODE_CREATESAMPLE | ksound::MODE_LOOP_NORMAL);
    SoundHandle loading = Open(ToneResource("other.wav"), ksound::MODE_CREATESAMPLE | ksound::MODE_NONBLOCKING);
    SoundChannel playing = loaded.CreateChannel(false);
    SoundChannel waiting = loading.CreateChannel(false);
    // Closes with one sound playing and one still loading with a channel waiting on it. All four
    // handles outlive the manager, so they must be emptied here, without a log entry, before their
    // destructors run.
    manager->CloseSoundSystem();
    EXPECT_EQ(GetSoundManager(), nullptr);
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_TRUE(loading.IsEmpty());
    EXPECT_TRUE(playing.IsEmpty());
    EXPECT_TRUE(waiting.IsEmpty());
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

using SoundGuardDeathTest = SoundTest;

TEST_F(SoundGuardDeathTest, ALoopPastItsWatchdogEndsTheProcess)
{
    // The threadsafe style starts the test program afresh for the child process instead of going
    // on in a bare fork, which matters because the kit has threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The console is sent to stderr without a hook because gtest matches the pattern against the
    // child's stderr. Taking 16 from the start time makes the loop look older than the watchdog
    // allows. The line number is left as a pattern so that edits to the file do not break the
    // test.
    EXPECT_EXIT(
        {
            SetConsoleOutputStream(stderr);
            SetConsolePrintfHook(nullptr);
            CheckLoopTimeout(StartLoopWatch() - 16.0);
        },
        ::testing::ExitedWithCode(1), "Stuck in loop at Runtime/Audio/Tests/SoundHandleTests line [0-9]+");
}

TEST_F(SoundGuardDeathTest, ASoundOperationOffTheMainThreadStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SoundHandle handle = Open(ToneResource());
    // The handle is captured by reference, so the first thing the worker does with it is
    // operator->, and that is the function the message names. The brackets and the star are
    // escaped because the text is a regular expression.
    EXPECT_DEATH(
        {
            SetConsoleOutputStream(stderr);
            SetConsolePrintfHook(nullptr);
            std::thread worker([&] { handle->GetLoadState(); });
            worker.join();
        },
        "Function SoundHandleAPI \\*SoundHandle::operator->\\(\\) const may only be called from main thread!");
}
} // namespace
