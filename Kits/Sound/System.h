#pragma once
// The sound system: a software mixer (float, interleaved, default 48 kHz
// stereo, blocks of the DSP buffer length) over a graph of DSP units, with
// channels, channel groups, decoders and an output.
//
// Threads:
//  - mixer thread: runs the graph (DSP read callbacks) and the DSP clock,
//    paced by the wall clock; absent with INIT_MANUAL_CLOCK, where
//    advanceClock/advanceClockTo mix on the caller's thread instead;
//  - stream thread: file callbacks and decoding ahead for streams;
//  - loader thread: MODE_NONBLOCKING opens;
//  - main thread: everything else. update() computes 3D values, calls the
//    rolloff callback once per 3D channel, picks virtual voices and
//    delivers END and device-list callbacks.
// One lock (recursive) guards the graph, groups and voices; the mixer holds
// it while it mixes a block. getDSPBufferSize and getSoftwareFormat take no
// lock. Units, groups and sounds survive close() until released.
//
// Without a device (no WAV writer file) there is no driver; the null output
// ("nosound") still answers for driver 0 once it is selected. Failures of
// any operation can be injected for tests (TestHooks.h).
#include "Kits/Sound/Channel.h"
#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/FileSource.h"
#include "Kits/Sound/Output.h"
#include "Kits/Sound/Reverb.h"
#include "Kits/Sound/Sound.h"
#include "Kits/Sound/Types.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ksound {

using SystemCallback = Result (*)(System* system, SystemCallbackType type, void* commanddata1, void* commanddata2);
using RolloffCallback = float (*)(Channel* channel, float distance);

Result System_Create(System** system);
Result Debug_SetLevel(unsigned level);  // diagnostics are not kept; accepted for callers that set it

// The environment variable that makes the WAV writer driver 0: its value is
// the file to write.
constexpr const char* kWavWriterEnvironment = "KYVEX_SOUND_WAV";

// How long a pause, a resume or a stop ramps a voice being heard: 2.5 ms
// (120 frames at 48 kHz) sounds immediate, yet moves the level by under 1%
// a frame, well below the step of any audible tone.
constexpr double kFadeSeconds = 0.0025;

class System
{
public:
  // The file the WAV writer writes; with one set the writer is driver 0,
  // as with kWavWriterEnvironment (which it takes the place of). Before init.
  Result setOutputFile(const char* path);
  Result setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek,
                       int blockalign);
  Result getNumDrivers(int* count);
  Result getDriver(int* driver);
  Result setDriver(int driver);
  Result getDriverInfo(int id, char* name, int namelen);
  Result getDriverCaps(int id, unsigned* caps, int* minfrequency, int* maxfrequency, SpeakerMode* controlpanelspeakermode);
  Result setOutput(OutputType output);
  Result getOutput(OutputType* output);
  Result setSpeakerMode(SpeakerMode mode);   // before init; 1..7
  Result getSpeakerMode(SpeakerMode* mode);
  Result setDSPBufferSize(unsigned length, int count);   // before init; frames per block, blocks
  Result getDSPBufferSize(unsigned* length, int* count);
  Result setSoftwareFormat(int samplerate, SoundFormat format, int outputchannels, int maxinputchannels, int resampler);
  Result getSoftwareFormat(int* samplerate, SoundFormat* format, int* outputchannels, int* maxinputchannels,
                           int* resampler, int* bits);
  Result setSoftwareChannels(int count);     // real voices; the rest of init's count are virtual
  Result setStreamBufferSize(unsigned size, unsigned sizetype);   // raw bytes
  Result init(int maxchannels, unsigned flags, void* extradriverdata);
  Result setCallback(SystemCallback callback);
  Result set3DRolloffCallback(RolloffCallback callback);
  Result getMasterChannelGroup(ChannelGroup** group);
  Result getDSPClock(unsigned* hi, unsigned* lo);
  Result createChannelGroup(const char* name, ChannelGroup** group);
  // A custom unit: the description is copied; its create callback runs
  // now, and its release callback when the unit goes (never after a create
  // that failed, which fails the call with the callback's result).
  Result createDSP(const DSPDescription* description, DSP** dsp);
  // A built-in unit (EffectUnits.h lists the types and their parameters);
  // ERR_UNSUPPORTED for any other type.
  Result createDSPByType(DSPType type, DSP** dsp);
  Result createReverb(Reverb** reverb);
  // name_or_data: a file name; the data itself with MODE_OPENMEMORY; with
  // user file callbacks whatever they take as a name (handed to their open
  // as given, and kept by a non-blocking open until it runs). A file that
  // holds no sound frame (a WAV cut short before its first sample) gives
  // ERR_FILE_BAD rather than a sound that plays nothing.
  Result createSound(const char* name_or_data, Mode mode, CreateSoundExInfo* exinfo, Sound** sound);
  Result createStream(const char* name_or_data, Mode mode, CreateSoundExInfo* exinfo, Sound** sound);
  Result playSound(ChannelIndex index, Sound* sound, bool paused, Channel* channel);
  Result playDSP(ChannelIndex index, DSP* dsp, bool paused, Channel* channel);
  Result getChannelsPlaying(int* count);
  Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward,
                                 const Vector* up);
  Result get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward, Vector* up);
  Result set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
  Result update();
  Result close();     // stops threads and voices; objects stay until released
  Result release();   // closes and deletes the system

  // Test hooks.
  Result advanceClock(unsigned blocks);       // manual clock: mix this many blocks now
  Result advanceClockTo(double seconds);      // manual clock tied to game time: mix up to this time
  void injectDeviceListChange();              // reported by the next update()
  // Every Channel operation that changes a voice appends its name
  // ("setMute", "set3DAttributes", ...) to the journal, in call order;
  // null stops the journal.
  void setCallJournal(std::vector<std::string>* journal);

private:
  friend class Channel;
  friend class ChannelGroup;
  friend class DSP;
  friend class DSPConnection;
  friend class Reverb;
  friend class Sound;
  friend Result System_Create(System** system);

  struct Voice
  {
    uint32_t generation = 1;
    bool inUse = false;
    Sound* sound = nullptr;
    DSP* source = nullptr;          // playDSP: the unit whose output plays
    DSP* unit = nullptr;            // the channel's own unit in the graph
    ChannelGroup* group = nullptr;
    double position = 0;            // source frames
    float volume = 1, frequency = 0, pan = 0;
    bool paused = false, mute = false;
    int priority = 128;
    Mode mode = 0;
    uint64_t startClock = 0, endClock = 0, pauseClock = 0;   // DSP clock; 0 = none
    Vector position3D{}, velocity3D{};
    float minDistance = 1, maxDistance = 10000, panLevel = 1, spread = 0, dopplerLevel = 1;
    float rolloffGain = 1, pan3D = 0, dopplerPitch = 1;
    bool isVirtual = false;
    bool ended = false;             // set by the mixer; END goes out in update()
    ReverbChannelProperties reverb{0, -10000, 0, nullptr};
    DSPConnection* reverbSend = nullptr;
    void* userData = nullptr;
    ChannelCallback callback = nullptr;
    std::deque<float> streamWindow; // stream frames fetched but not yet passed
    uint64_t streamWindowStart = 0; // source frame of the window's first frame
    // A pause or resume of a voice being heard ramps its level over
    // kFadeSeconds instead of cutting the waveform mid-cycle (a click).
    float fade = 1;                 // level of the voice's next frame, 0..1
    bool heard = false;             // has mixed a frame since it was played
    bool fadingOut = false;         // paused or stopping, its tail still ramping to silence
    double tailPosition = 0;        // source frames: where that tail plays on
    // A stop (or an end at its DSP clock) fades the same way, through the
    // voice's own unit, group and effects. Its handle goes stale at the
    // stop: the slot then only lingers for the tail (inUse false), is freed
    // by the mixer once the tail is over, and is cut where its slot, sound
    // or source unit is needed sooner.
    bool stopping = false;          // only its fading tail still plays
    uint64_t tailEndClock = 0;      // DSP clock by which that tail is over
  };

  System() = default;
  ~System();
  // Voice of a live handle, or null (stale handles answer ERR_INVALID_HANDLE).
  Voice* voiceOf(const Channel& channel);
  const char* wavWriterFile() const;          // null: the writer is no driver
  bool isDriver(int id);
  void journal(const char* call);             // under lock_
  void setVoicePaused(Voice& voice, bool paused);   // under lock_; ramps as in Voice::fade
  void beginTail(Voice& voice);
  // The voice's stop tail from DSP clock `clock` (none when it is silent).
  void beginStopTail(Voice& voice, uint64_t clock);
  // A slot still holding a voice: a live one, or a stopped one's tail.
  static bool holdsVoice(const Voice& voice) { return voice.inUse || voice.stopping; }
  // Takes a free slot; when every slot holds a voice, the stopped tail
  // nearest its end is cut for it.
  Result allocateVoice(int* slot);
  // A stop: the END callback now, then the voice fades out (fadeOut) or
  // is cut; a stopped voice's tail already fading is cut, or left to fade.
  void endVoice(int slot, bool fadeOut);
  void freeVoice(int slot);
  void freeFinishedTails();                   // after a block: slots whose stop tail is over
  // callbackName: the name as the caller gave it, for user file callbacks
  // (then `name` is empty); null otherwise.
  Result openSound(const std::string& name, const char* callbackName, Mode mode, const CreateSoundExInfo* exinfo,
                   Sound* sound);
  DSP* newUnit(DSPType type, const char* name);
  // A unit of a built-in type, its create callback run (null for another type).
  DSP* newBuiltInUnit(DSPType type);
  // The global reverb's parameters for the listener's place and its
  // strength there (0..1]; false when no active 3D reverb reaches it.
  bool globalReverbParameters(float parameters[], float* strength);
  bool isStructuralUnit(const DSP* dsp) const;   // soundcard, global reverb, group heads and mix targets
  DSPConnection* connect(DSP* output, DSP* input);
  void disconnect(DSPConnection* connection);
  void destroyUnit(DSP* dsp);
  // The distance gain a voice plays with: a 3D voice's rolloff gain,
  // weighed by its 3D pan level (a level of 0 plays it as a 2D sound).
  static float distanceGain(const Voice& voice)
  {
    return (voice.mode & MODE_3D) ? 1.0f + (voice.rolloffGain - 1.0f) * voice.panLevel : 1.0f;
  }
  float groupVolume(const ChannelGroup* group) const;
  float groupPitch(const ChannelGroup* group) const;
  bool groupMuted(const ChannelGroup* group) const;
  void attachToGroup(int slot, ChannelGroup* group);
  void mixBlocks(unsigned blocks);
  void mixOneBlock();
  const SampleBuffer& processUnit(DSP* dsp, uint64_t clock);
  // Adds the voice's frames of this block, times mix, into out.
  void renderVoice(int slot, SampleBuffer& out, uint64_t clock, float mix);
  // Adds the voice's frames [begin, end) of this block at full ramp level.
  void mixVoiceSpan(Voice& voice, SampleBuffer& out, uint64_t clock, float mix, size_t begin, size_t end);
  // Mixes frames from `begin` while the voice's fade moves towards 1
  // (direction +1) or 0 (-1), at most up to `end`; returns where it stopped.
  size_t mixVoiceRamp(Voice& voice, SampleBuffer& out, uint64_t clock, float mix, size_t begin, size_t end, int direction);
  // A paused or stopping voice's fading tail from frame `begin` of this
  // block; a sample keeps its paused or end position (a resume starts
  // there), a stream, whose frames once passed are gone, moves on through
  // the tail.
  void mixTail(Voice& voice, SampleBuffer& out, uint64_t clock, float mix, size_t begin);
  bool fetchStreamFrame(Voice& voice, uint64_t frame, float* left, float* right, bool* ended);
  void update3D(int slot);
  void assignVirtualVoices();
  size_t streamCapacityFrames(const Sound& sound) const;
  void startThreads();
  void stopThreads();
  void streamThreadLoop();
  void loaderThreadLoop();
  void mixerThreadLoop();

  std::recursive_mutex lock_;
  bool initialised_ = false;
  unsigned initFlags_ = 0;
  OutputType outputType_ = OUTPUTTYPE_AUTODETECT;       // the output in use (while initialised)
  OutputType requestedOutput_ = OUTPUTTYPE_AUTODETECT;  // what setOutput asked for
  SpeakerMode speakerMode_ = SPEAKERMODE_STEREO;
  std::atomic<int> rate_{48000};
  std::atomic<int> outputChannels_{2};
  std::atomic<int> maxInputChannels_{6};
  std::atomic<int> resampler_{1};
  std::atomic<unsigned> blockLength_{1024};
  std::atomic<int> blockCount_{4};
  int softwareChannels_ = 64;
  int maxChannels_ = 0;
  unsigned streamBufferBytes_ = 64000;
  std::string outputFile_;
  std::vector<std::string>* callJournal_ = nullptr;   // under lock_
  FileCallbacks fileSystem_;
  std::unique_ptr<Output> output_;
  std::atomic<uint64_t> dspClock_{0};
  SystemCallback callback_ = nullptr;
  RolloffCallback rolloffCallback_ = nullptr;
  std::atomic<bool> deviceListChanged_{false};
  Vector listenerPosition_{}, listenerVelocity_{}, listenerForward_{0, 0, 1}, listenerUp_{0, 1, 0};
  float dopplerScale_ = 1, distanceFactor_ = 1, rolloffScale_ = 1;

  ChannelGroup* master_ = nullptr;
  DSP* soundcard_ = nullptr;
  DSP* sfxReverb_ = nullptr;
  std::vector<std::unique_ptr<ChannelGroup>> groups_;
  std::vector<DSP*> units_;
  std::vector<std::unique_ptr<Reverb>> reverbs_;
  std::vector<std::unique_ptr<Sound>> sounds_;
  std::vector<Voice> voices_;
  int lingeringVoices_ = 0;                   // stopped voices whose tail still holds a slot; under lock_
  SampleBuffer rampBlock_{KitAllocator<float>(MEMORY_DSP_BUFFER)};   // a ramping voice's frames before the ramp

  std::atomic<bool> running_{false};
  std::thread mixerThread_, streamThread_, loaderThread_;
  std::mutex queueMutex_;
  std::condition_variable queueSignal_;
  std::condition_variable loaderIdle_;
  std::deque<std::pair<Sound*, std::function<void()>>> loaderQueue_;
  Sound* loading_ = nullptr;                  // the sound the loader works on; under queueMutex_
  std::vector<Sound*> streams_;               // under queueMutex_
  std::mutex streamPass_;                     // held while the stream thread fills streams
};

}  // namespace ksound
