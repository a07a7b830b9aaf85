#pragma once
// The state of one played graph: the players it is bound to with their
// roots, root hashes and output ports (parallel arrays), its frame clock,
// how the clock advances (time update mode: 0 and 1 the scaled frame delta,
// 2 the unscaled frame delta, 3 manual: never advanced or evaluated by the
// director) and the director stage its bindings are prepared in (0 puts the
// clock on the fixed step). Made by DirectorPlayer::Play, handed to the
// DirectorManager while playing, and freed by the manager once released.
//
// Threading: main thread, except AdvanceTime, which the director's clock
// jobs run (one graph per job, nothing else touching that graph meanwhile).
#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/FrameData.h"

class PlayableGraphState
{
public:
    enum TimeUpdateMode
    {
        kScaledTime = 0,
        kFrameTime = 1,
        kUnscaledTime = 2,
        kManual = 3,
    };

    // Empty, clock at 0, job-safe, stage 2, not playing, mode 0; tracked by the director.
    void Init();
    // Marks the root's output 0 as bound to a player (an output already
    // feeding a playable is reported; the binding is made all the same),
    // records the binding and runs one prepare walk from the root, which
    // gives the binding its topology hash and the graph its job-safe flag.
    // A null root or player is reported and nothing is bound.
    void Bind(Playable* root, DirectorPlayer* player, int port, ScriptingObjectPtr playerData);
    // Registers with the director unless the mode is manual.
    void Play();
    // While playing: queued for removal from the director.
    void Stop();
    // Frees the player data handle, stops, and asks the director to free the
    // state once it is off its lists (at once without a director). The
    // state must not be used afterwards.
    void Release();
    void SetTime(double time) { frame.time = time; }
    double GetTime() const { return frame.time; }
    // One step of the clock: flags cleared, the engine's time scale copied,
    // frame ID + 1, last time = time, time += delta.
    void AdvanceTime(float delta);
    // Refused while playing: the bindings' stage is fixed while registered.
    void SetStage(int newStage);
    // Mode 3 takes the graph off the director's lists at once (switching
    // back does not register it again).
    void SetTimeUpdateMode(int mode);

    // What the clock jobs read and write (the mode, then the clock's first
    // 36 bytes) in the state's first 48 bytes: one cache line, or two
    // neighbouring ones, of a state on a 16-byte boundary; the players'
    // checks read the times from there too.
    int timeUpdateMode = kScaledTime;
    FrameData frame;
    int stage = 2;
    bool playing = false;
    bool destroyRequested = false;
    bool queuedForRemoval = false;  // on the director's removal queue
    DirectorArray<DirectorPlayer*> players;
    DirectorArray<Playable*> roots;
    DirectorArray<uint64_t> topologyHashes;
    DirectorArray<int32_t> outputPorts;
    ScriptingGCHandle playerDataHandle = 0;
};
static_assert(offsetof(FrameData, flags) + sizeof(FrameData::flags) + 8 <= 48, "the clock and its mode are the state's first 48 bytes");
