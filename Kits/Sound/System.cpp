/*
 * Sets up and tears down the mixer, opens sounds, and runs the loader, stream and mixer threads.
 * Settings are stored first and fixed by init, which picks an output, builds the unit graph once
 * and starts the threads; close undoes all but the graph, so init can follow again. Opening a
 * sound goes from createSound, directly or through the loader queue, to openSound, which finds the
 * format, makes a decoder and hands it to the sound. lock_ covers graph, groups and voices, while
 * queueMutex_ covers the loader queue and the stream list.
 */
#include "Kits/Sound/System.h"
#include "Kits/Sound/EffectUnits.h"

#include "Kits/Sound/SampleBank.h"
#include "Kits/Sound/TestHooks.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace ksound {
namespace {

// Counts sleeps, not elapsed time: since each sleep lasts at least 1 ms, giving up takes 5 seconds
// or more.
constexpr int kOpenRetryLimit = 5000;   // 1 ms apart: how long an open waits for NOTREADY data
constexpr size_t kReadChunk = 16384;    // bytes per read when a bank is loaded whole

// Retries an operation that answers ERR_NOTREADY while the data arrives.
template <typename Operation>
Result retryNotReady(Operation operation)
{
  // The operation runs at least once and at most 5001 times; after the last try ERR_NOTREADY
  // itself goes back to the caller. Each retry repeats the whole operation, so it must be able to
  // start over.
  for (int attempt = 0;; ++attempt)
  {
    Result result = operation();
    if (result != ERR_NOTREADY || attempt >= kOpenRetryLimit)
      return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Reads to the end of the source, whose length need not be known. ERR_FILE_EOF is the one
// successful way out; on any other result the vector holds just what had arrived.
Result readWhole(FileSource& source, std::vector<uint8_t>* bytes)
{
  bytes->clear();
  for (int waits = 0;;)
  {
    size_t start = bytes->size();
    bytes->resize(start + kReadChunk);
    size_t got = 0;
    Result result = source.read(bytes->data() + start, kReadChunk, &got);
    // Trimmed before the result is looked at, so bytes that arrive together with ERR_FILE_EOF or
    // ERR_NOTREADY are kept.
    bytes->resize(start + got);
    if (result == ERR_FILE_EOF)
      return OK;
    // Only an empty read counts as a wait. The count is never reset, so the limit covers the whole
    // file and not each gap in it.
    if (result == ERR_NOTREADY && got == 0)
    {
      if (++waits > kOpenRetryLimit)
        return ERR_NOTREADY;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    else if (result != OK && result != ERR_NOTREADY)
      return result;
  }
}

void copyName(const char* from, char* to, int length)
{
  if (!to || length <= 0)
    return;
  // strncpy adds no terminator when the text is cut, hence the explicit one below. With length 4,
  // "No sound" becomes "No " and the terminator; with length 1 the result is an empty string.
  std::strncpy(to, from, size_t(length - 1));
  to[length - 1] = '\0';
}

}  // namespace

Result System_Create(System** system)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System_Create");
  if (!system)
    return ERR_INVALID_PARAM;
  noteSystemCreated();
  *system = new System;
  return OK;
}

Result Debug_SetLevel(unsigned)
{
  return OK;
}

System::~System()
{
  // Must come before the lock is taken: close joins the mixer thread, which needs lock_ to finish
  // its block, so joining with the lock held would never return.
  close();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  sounds_.clear();
  reverbs_.clear();
  // The loop ends only if destroyUnit takes the unit out of units_.
  while (!units_.empty())
    destroyUnit(units_.back());
}

Result System::setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                             FileSeekCallback seek, int)
{
  // openSound copies these callbacks when it runs, so a change reaches later opens, including
  // non-blocking ones still waiting in the queue.
  fileSystem_ = FileCallbacks{open, close, read, seek};
  return OK;
}

Result System::getNumDrivers(int* count)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::getNumDrivers");
  // Only the WAV writer is a device; with no sound device there are none.
  bool wav = outputType_ == OUTPUTTYPE_WAVWRITER || wavWriterFile();
  *count = wav ? 1 : 0;
  return OK;
}

const char* System::wavWriterFile() const
{
  // A path from setOutputFile wins over the environment variable; null or an empty path there
  // brings the variable back into play. The pointer may point into outputFile_, so it holds only
  // until that string changes.
  return outputFile_.empty() ? std::getenv(kWavWriterEnvironment) : outputFile_.c_str();
}

Result System::setOutputFile(const char* path)
{
  if (initialised_)
    return ERR_INVALID_PARAM;
  outputFile_ = path ? path : "";
  return OK;
}

bool System::isDriver(int id)
{
  // Starts at 0 because the result of getNumDrivers is ignored: if the call fails, the system
  // counts as having no driver.
  int count = 0;
  getNumDrivers(&count);
  // The null output answers for its one driver, so that a system without a
  // device starts on it.
  bool nullOutput = outputType_ == OUTPUTTYPE_NOSOUND && id == 0;
  return (id >= 0 && id < count) || nullOutput;
}

Result System::getDriver(int* driver)
{
  *driver = 0;
  return OK;
}

Result System::setDriver(int driver)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::setDriver");
  int count = 0;
  getNumDrivers(&count);
  // Only checks the number and stores nothing. 0 and -1 are accepted even when there are no
  // drivers.
  return driver == 0 || driver == -1 || driver < count ? OK : ERR_INVALID_PARAM;
}

Result System::getDriverInfo(int id, char* name, int namelen)
{
  if (!isDriver(id))
    return ERR_INVALID_PARAM;
  int count = 0;
  getNumDrivers(&count);
  copyName(count > 0 ? "WAV writer" : "No sound", name, namelen);
  return OK;
}

Result System::getDriverCaps(int id, unsigned* caps, int* minfrequency, int* maxfrequency,
                             SpeakerMode* controlpanelspeakermode)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::getDriverCaps");
  if (!isDriver(id))
    return ERR_INVALID_PARAM;
  if (caps)
    *caps = 0;
  if (minfrequency)
    *minfrequency = 8000;
  if (maxfrequency)
    *maxfrequency = 192000;
  if (controlpanelspeakermode)
    *controlpanelspeakermode = SPEAKERMODE_STEREO;
  return OK;
}

Result System::setOutput(OutputType output)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::setOutput");
  if (initialised_)
    return ERR_INVALID_PARAM;
  if (output != OUTPUTTYPE_AUTODETECT && output != OUTPUTTYPE_NOSOUND && output != OUTPUTTYPE_WAVWRITER)
    return ERR_UNSUPPORTED;
  // outputType_ changes too, so that getNumDrivers and isDriver answer for the request before
  // init; requestedOutput_ keeps it for close to restore.
  outputType_ = requestedOutput_ = output;
  return OK;
}

Result System::getOutput(OutputType* output)
{
  *output = outputType_;
  return OK;
}

Result System::setSpeakerMode(SpeakerMode mode)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::setSpeakerMode");
  if (initialised_ || mode < SPEAKERMODE_MONO || mode > SPEAKERMODE_SRS5_1_MATRIX)
    return ERR_INVALID_PARAM;
  // Indexed by the mode, whose range was checked above; entry 0 only pads the table, as modes
  // start at 1. Mode 6 gives 8 channels and mode 7 gives 2. A new mode needs an entry here.
  static constexpr int channelsOf[] = {0, 1, 2, 4, 5, 6, 8, 2};
  speakerMode_ = mode;
  outputChannels_ = channelsOf[mode];
  return OK;
}

Result System::getSpeakerMode(SpeakerMode* mode)
{
  *mode = speakerMode_;
  return OK;
}

Result System::setDSPBufferSize(unsigned length, int count)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::setDSPBufferSize");
  // The block length sets the pace of the mixer: 1024 frames at 48000 Hz last about 21.3 ms, and 4
  // such blocks about 85 ms.
  if (initialised_ || length < 16 || length > 16384 || count < 2 || count > 16)
    return ERR_INVALID_PARAM;
  blockLength_ = length;
  blockCount_ = count;
  return OK;
}

Result System::getDSPBufferSize(unsigned* length, int* count)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::getDSPBufferSize");
  if (length)
    *length = blockLength_.load();
  if (count)
    *count = blockCount_.load();
  return OK;
}

Result System::setSoftwareFormat(int samplerate, SoundFormat, int outputchannels, int maxinputchannels, int resampler)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::setSoftwareFormat");
  if (initialised_ || samplerate < 8000 || samplerate > 192000 || outputchannels < 0 || outputchannels > 8)
    return ERR_INVALID_PARAM;
  rate_ = samplerate;
  // 0 keeps the count that setSpeakerMode chose. Otherwise the later of the two calls decides, and
  // getSpeakerMode goes on reporting the mode.
  if (outputchannels > 0)
    outputChannels_ = outputchannels;
  maxInputChannels_ = maxinputchannels;
  resampler_ = resampler;
  return OK;
}

Result System::getSoftwareFormat(int* samplerate, SoundFormat* format, int* outputchannels, int* maxinputchannels,
                                 int* resampler, int* bits)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::getSoftwareFormat");
  if (samplerate)
    *samplerate = rate_.load();
  // The format passed to setSoftwareFormat is ignored: mixing is in float, so format and bits are
  // fixed answers.
  if (format)
    *format = SOUND_FORMAT_PCMFLOAT;
  if (outputchannels)
    *outputchannels = outputChannels_.load();
  if (maxinputchannels)
    *maxinputchannels = maxInputChannels_.load();
  if (resampler)
    *resampler = resampler_.load();
  if (bits)
    *bits = 32;
  return OK;
}

Result System::setSoftwareChannels(int count)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::setSoftwareChannels");
  if (initialised_ || count < 0 || count > 4096)
    return ERR_INVALID_PARAM;
  softwareChannels_ = count;
  return OK;
}

Result System::setStreamBufferSize(unsigned size, unsigned)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::setStreamBufferSize");
  if (size < 1024)
    return ERR_INVALID_PARAM;
  streamBufferBytes_ = size;
  return OK;
}

Result System::init(int maxchannels, unsigned flags, void* extradriverdata)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::init");
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (initialised_)
    return ERR_INVALID_PARAM;
  if (maxchannels < 0 || maxchannels > 4096)
    return ERR_INVALID_PARAM;
  // What setOutput asked for, not what an earlier init chose.
  const char* wavPath = wavWriterFile();
  // A path given to init goes before the stored one, but only when the WAV writer was asked for by
  // name; with any other output extradriverdata is not read.
  if (requestedOutput_ == OUTPUTTYPE_WAVWRITER && extradriverdata)
    wavPath = static_cast<const char*>(extradriverdata);
  if (requestedOutput_ == OUTPUTTYPE_WAVWRITER && !wavPath)
    return ERR_INVALID_PARAM;
  // An explicit request for no sound wins over a configured WAV file, whereas autodetect takes the
  // file when there is one.
  if (requestedOutput_ == OUTPUTTYPE_NOSOUND)
    wavPath = nullptr;
  if (wavPath)
  {
    // On failure init returns before any voice, graph or thread is touched, so the caller can
    // change the settings and try again.
    Result result = makeWavWriterOutput(wavPath, rate_, outputChannels_, &output_);
    if (result != OK)
      return result;
    outputType_ = OUTPUTTYPE_WAVWRITER;
  }
  else
  {
    output_ = makeNoSoundOutput();
    outputType_ = OUTPUTTYPE_NOSOUND;
  }
  initFlags_ = flags;
  maxChannels_ = maxchannels;
  voices_.assign(size_t(maxchannels), Voice{});
  dspClock_ = 0;

  // Built by the first init only, since units and groups outlive close. In connect the second unit
  // feeds the first: mix target into master head, head into soundcard, with the reverb feeding the
  // soundcard beside it.
  if (!soundcard_)
  {
    soundcard_ = newUnit(DSP_TYPE_MIXER, "Soundcard");
    groups_.emplace_back(new ChannelGroup(this, "master"));
    master_ = groups_.back().get();
    master_->head_ = newUnit(DSP_TYPE_MIXER, "master");
    master_->mixTarget_ = newUnit(DSP_TYPE_MIXER, "Mix target");
    connect(master_->head_, master_->mixTarget_);
    connect(soundcard_, master_->head_);
    sfxReverb_ = newBuiltInUnit(DSP_TYPE_SFXREVERB);
    connect(soundcard_, sfxReverb_);
  }
  // Set before the threads start, as are the flags, voices and output they work with. startThreads
  // reads initFlags_ to decide which threads to run.
  initialised_ = true;
  startThreads();
  return OK;
}

Result System::setCallback(SystemCallback callback)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::setCallback");
  callback_ = callback;
  return OK;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::set3DRolloffCallback");
  rolloffCallback_ = callback;
  return OK;
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::getMasterChannelGroup");
  // The master group is made by the first init and stays after close, so only a system never
  // initialised answers ERR_NOTREADY.
  if (!master_)
    return ERR_NOTREADY;
  *group = master_;
  return OK;
}

Result System::getDSPClock(unsigned* hi, unsigned* lo)
{
  // Loaded once so that both halves belong to the same moment; two loads could straddle a carry. A
  // clock of 4294967301 gives hi 1 and lo 5.
  uint64_t clock = dspClock_.load();
  *hi = unsigned(clock >> 32);
  *lo = unsigned(clock & 0xFFFFFFFFu);
  return OK;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::createChannelGroup");
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!master_)
    return ERR_NOTREADY;
  groups_.emplace_back(new ChannelGroup(this, name ? name : ""));
  ChannelGroup* made = groups_.back().get();
  // Uses the group's own copy of the name, as the argument may be null.
  made->head_ = newUnit(DSP_TYPE_MIXER, made->name_.c_str());
  made->mixTarget_ = newUnit(DSP_TYPE_MIXER, "Mix target");
  connect(made->head_, made->mixTarget_);
  // A new group always starts under the master. The parent and child links and the graph
  // connection from its head to the master's mix target describe the same tree and must change
  // together.
  made->parent_ = master_;
  master_->children_.push_back(made);
  connect(master_->mixTarget_, made->head_);
  *group = made;
  return OK;
}

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::createDSP");
  if (!description || !dsp)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  DSP* unit = new DSP(this, DSP_TYPE_UNKNOWN, *description);
  units_.push_back(unit);
  if (description->create)
  {
    // The unit is already in units_ here, so a failed create can go through destroyUnit like any
    // other unit.
    Result result = description->create(&unit->state_);
    if (result != OK)
    {
      unit->description_.release = nullptr;   // release answers only a create that succeeded
      destroyUnit(unit);
      return result;
    }
  }
  *dsp = unit;
  return OK;
}

Result System::createDSPByType(DSPType type, DSP** dsp)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::createDSPByType");
  if (!dsp)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (type == DSP_TYPE_MIXER)
  {
    *dsp = newUnit(type, "Mixer");
    return OK;
  }
  DSP* made = newBuiltInUnit(type);
  if (!made)
    return ERR_UNSUPPORTED;
  *dsp = made;
  return OK;
}

Result System::createSound(const char* name_or_data, Mode mode, CreateSoundExInfo* exinfo, Sound** sound)
{
  KSOUND_ANSWER_INJECTED_FAILURE("System::createSound");
  if (!name_or_data || !sound || (exinfo && exinfo->cbsize != int(sizeof(CreateSoundExInfo))))
    return ERR_INVALID_PARAM;
  // Data in memory has no other source for its size, so the length is required.
  if ((mode & MODE_OPENMEMORY) && (!exinfo || exinfo->length == 0))
    return ERR_INVALID_PARAM;
  std::unique_ptr<Sound> made(new Sound(this));
  made->mode_ = mode;
  Sound* raw = made.get();
  // With user file callbacks the name is theirs: it reaches the open
  // callback as given, never read here (it may point at anything).
  const bool userFile = exinfo && exinfo->useropen && !(mode & MODE_OPENMEMORY);
  // Memory data is copied with its given length, zero bytes included, so the caller may free its
  // buffer as soon as the call returns.
  std::string name = (mode & MODE_OPENMEMORY) ? std::string(name_or_data, exinfo->length)
                     : userFile               ? std::string()
                                              : std::string(name_or_data);
  const char* callbackName = userFile ? name_or_data : nullptr;
  // A copy, because a queued open runs after the caller's struct may be gone. What its pointers
  // refer to, such as the user data, is not copied and must last until the open has run.
  std::optional<CreateSoundExInfo> info;
  if (exinfo)
    info = *exinfo;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    sounds_.push_back(std::move(made));
  }
  if (mode & MODE_NONBLOCKING)
  {
    {
      std::lock_guard<std::mutex> queue(queueMutex_);
      // Everything is captured by value except the system and the sound, which must both outlive
      // the job. A failed open shows up only in the open state, since createSound has already
      // answered OK.
      loaderQueue_.emplace_back(raw, [this, raw, name, callbackName, mode, info] {
        Result result = openSound(name, callbackName, mode, info ? &*info : nullptr, raw);
        raw->openState_ = result == OK ? OPENSTATE_READY : OPENSTATE_ERROR;
      });
    }
    queueSignal_.notify_all();
    *sound = raw;
    return OK;
  }
  Result result = openSound(name, callbackName, mode, info ? &*info : nullptr, raw);
  if (result != OK)
  {
    // The sound is already in sounds_, so it is released rather than deleted here. The caller's
    // pointer is left unwritten.
    raw->release();
    return result;
  }
  raw->openState_ = OPENSTATE_READY;
  *sound = raw;
  return OK;
}

Result System::createStream(const char* name_or_data, Mode mode, CreateSoundExInfo* exinfo, Sound** sound)
{
  return createSound(name_or_data, mode | MODE_CREATESTREAM, exinfo, sound);
}

// Runs on the caller's thread or on the loader thread, and leaves openState_ to whoever called it.
Result System::openSound(const std::string& name, const char* callbackName, Mode mode,
                         const CreateSoundExInfo* exinfo, Sound* sound)
{
  std::unique_ptr<FileSource> source;
  if (mode & MODE_OPENMEMORY)
    source = FileSource::fromMemory(std::vector<uint8_t>(name.begin(), name.end()));
  else
  {
    FileCallbacks callbacks = fileSystem_;
    if (exinfo && exinfo->useropen)
      callbacks = FileCallbacks{exinfo->useropen, exinfo->userclose, exinfo->userread, exinfo->userseek, true};
    Result opened = FileSource::open(callbackName ? callbackName : name.c_str(), callbacks,
                                     exinfo ? exinfo->userdata : nullptr,
                                     exinfo ? exinfo->fileoffset : 0, exinfo ? exinfo->length : 0, &source);
    if (opened != OK)
      return opened;
  }
  SoundType suggested = exinfo ? SoundType(exinfo->suggestedsoundtype) : SOUND_TYPE_UNKNOWN;
  // Stays raw when raw data was asked for by mode or suggested type, in which case nothing is
  // probed. A suggested tracker type also skips the probe.
  SoundType type = SOUND_TYPE_RAW;
  if (isTrackerType(suggested))
    type = suggested;
  else if (!(mode & MODE_OPENRAW) && suggested != SOUND_TYPE_RAW)
  {
    Result probed = retryNotReady([&] { return probeSoundType(*source, &type); });
    if (probed != OK)
      return probed;
    // MPEG data asked to be searched need not start on a frame (a recording
    // cut out of a stream): the decoder looks for the first one, and fails
    // the open when there is none.
    if (type == SOUND_TYPE_UNKNOWN && suggested == SOUND_TYPE_MPEG && (mode & MODE_MPEGSEARCH))
      type = SOUND_TYPE_MPEG;
    // A suggestion must agree with the probe: data suggested as MPEG but recognised as another
    // type is refused, not opened as what it is.
    if (type == SOUND_TYPE_UNKNOWN || (suggested != SOUND_TYPE_UNKNOWN && suggested != type))
      return ERR_FORMAT;
  }
  sound->type_ = type;
  std::unique_ptr<Decoder> decoder;
  Result result = OK;
  switch (type)
  {
    case SOUND_TYPE_SAMPLEBANK:
    {
      // Shared because the decoder of each entry reads from these same bytes by offset and size;
      // no entry gets a copy.
      auto bank = std::make_shared<std::vector<uint8_t>>();
      std::vector<SampleBankEntry> entries;
      result = readWhole(*source, bank.get());
      if (result == OK)
        result = parseSampleBank(*bank, &entries);
      for (size_t i = 0; result == OK && i < entries.size(); ++i)
      {
        std::unique_ptr<Sound> subsound(new Sound(this));
        // Subsounds are decoded whole right here, even when the bank was opened as a stream or
        // without blocking, so those two bits are dropped.
        subsound->mode_ = mode & ~(MODE_CREATESTREAM | MODE_NONBLOCKING);
        subsound->type_ = SOUND_TYPE_OGGVORBIS;
        subsound->parent_ = sound;
        std::unique_ptr<Decoder> entry;
        result = openVorbisMemoryDecoder(bank, entries[i].offset, entries[i].size, &entry);
        if (result == OK)
          result = subsound->adoptDecoder(std::move(entry), false);
        subsound->openState_ = OPENSTATE_READY;
        sound->subsounds_.push_back(std::move(subsound));
      }
      // Returns early because the bank sound itself has no decoder or frames; the empty-length
      // check below would turn it away.
      return result;
    }
    case SOUND_TYPE_MPEG:
      result = openMpegDecoder(std::move(source), &decoder);
      break;
    case SOUND_TYPE_IT:
    case SOUND_TYPE_MOD:
    case SOUND_TYPE_S3M:
    case SOUND_TYPE_XM:
    {
      std::vector<uint8_t> module;
      result = readWhole(*source, &module);
      if (result == OK)
        result = openTrackerDecoder(module, &decoder);
      break;
    }
    case SOUND_TYPE_RAW:
      // Headerless data does not describe itself, so the decoder needs the caller's description.
      if (!exinfo)
        return ERR_INVALID_PARAM;
      result = openSndfileDecoder(std::move(source), exinfo, &decoder);
      break;
    default:
      result = openSndfileDecoder(std::move(source), nullptr, &decoder);
      break;
  }
  if (result != OK)
    return result;
  bool stream = (mode & MODE_CREATESTREAM) != 0;
  result = sound->adoptDecoder(std::move(decoder), stream);
  // Frames that never come (an unknown length) are the stream's to find.
  if (result == OK && sound->lengthFrames_ == 0)
    return ERR_FILE_BAD;
  // Joins the list last: the stream thread may start filling the sound as soon as it finds it
  // there, so its decoder must already be in place.
  if (result == OK && stream)
  {
    std::lock_guard<std::mutex> queue(queueMutex_);
    streams_.push_back(sound);
  }
  return result;
}

void System::startThreads()
{
  // Must be set before the threads are made, or their loops could see false and end at once.
  running_ = true;
  loaderThread_ = std::thread([this] { loaderThreadLoop(); });
  // With a manual clock only the loader runs; no thread here fills streams or mixes blocks.
  if (initFlags_ & INIT_MANUAL_CLOCK)
    return;
  streamThread_ = std::thread([this] { streamThreadLoop(); });
  mixerThread_ = std::thread([this] { mixerThreadLoop(); });
}

void System::stopThreads()
{
  {
    // Cleared under the queue's lock: the loader checks the flag under it
    // before it sleeps, so the wake-up below cannot fall between the two.
    std::lock_guard<std::mutex> queue(queueMutex_);
    running_ = false;
  }
  // Wakes the loader and the stream thread, which wait on the same signal. The mixer is not woken
  // and ends after its current sleep, about one block at most.
  queueSignal_.notify_all();
  // The joinable check lets this run on a system never started or already stopped, as when the
  // destructor follows an explicit close.
  for (std::thread* thread : {&mixerThread_, &streamThread_, &loaderThread_})
    if (thread->joinable())
      thread->join();
}

void System::loaderThreadLoop()
{
  std::unique_lock<std::mutex> queue(queueMutex_);
  for (;;)
  {
    queueSignal_.wait(queue, [this] { return !running_ || !loaderQueue_.empty(); });
    // Leaves only once the queue is empty, so opens still queued at shutdown are carried out first
    // and stopThreads waits for them.
    if (loaderQueue_.empty())
      return;
    auto job = std::move(loaderQueue_.front());
    loaderQueue_.pop_front();
    loading_ = job.first;
    // Unlocked while the job runs: openSound locks queueMutex_ itself to add a stream, which would
    // deadlock here, and other threads can queue opens meanwhile.
    queue.unlock();
    job.second();
    queue.lock();
    // Cleared under the lock before the notify, so a thread waiting for its sound to leave the
    // loader sees the new value when it wakes.
    loading_ = nullptr;
    loaderIdle_.notify_all();
  }
}

// With the default 64000 bytes a stereo stream gets 64000 / 4 = 16000 frames, a third of a second
// at 48000 Hz. The minimum of 1 keeps room for a frame, and channels_ must not be 0.
size_t System::streamCapacityFrames(const Sound& sound) const
{
  // The buffer size counts raw 16-bit bytes, as the file would hold them.
  return std::max<size_t>(1, streamBufferBytes_ / (2 * size_t(sound.channels_)));
}

void System::streamThreadLoop()
{
  while (running_)
  {
    {
      // Held from copying the list to the last fill: a thread that removes a sound from streams_
      // and then takes this lock knows no pass still uses it.
      std::lock_guard<std::mutex> streaming(streamPass_);
      std::vector<Sound*> streams;
      {
        std::lock_guard<std::mutex> queue(queueMutex_);
        // Copied so that decoding, which may be slow, does not hold up the users of the queue
        // lock.
        streams = streams_;
      }
      for (Sound* stream : streams)
        stream->fillStream(streamCapacityFrames(*stream));
    }
    std::unique_lock<std::mutex> queue(queueMutex_);
    // Needs no condition: an early wake only causes another pass, and full rings have no room to
    // decode into.
    queueSignal_.wait_for(queue, std::chrono::milliseconds(2));
  }
}

void System::mixerThreadLoop()
{
  // Worked out once, since the setters refuse to change block length and rate while initialised.
  auto period = std::chrono::duration<double>(double(blockLength_) / double(rate_));
  auto next = std::chrono::steady_clock::now();
  while (running_)
  {
    mixBlocks(1);
    auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
    next += step;
    // Fallen more than the device buffer behind (slow units): drop the
    // backlog instead of mixing back to back, so other threads get the lock.
    auto now = std::chrono::steady_clock::now();
    // At the defaults this means more than 4 blocks, about 85 ms, late. The skipped blocks are
    // never made up, so the DSP clock then lags behind real time.
    if (now > next + step * blockCount_.load())
      next = now + step;
    std::this_thread::sleep_until(next);
  }
}

Result System::advanceClock(unsigned blocks)
{
  if (!initialised_ || !(initFlags_ & INIT_MANUAL_CLOCK))
    return ERR_UNSUPPORTED;
  mixBlocks(blocks);
  return OK;
}

Result System::advanceClockTo(double seconds)
{
  if (!initialised_ || !(initFlags_ & INIT_MANUAL_CLOCK) || seconds < 0)
    return seconds < 0 ? ERR_INVALID_PARAM : ERR_UNSUPPORTED;
  uint64_t target = uint64_t(seconds * double(rate_));
  // Mixes whole blocks and never passes the target. At the defaults 0.5 s is frame 24000: 23
  // blocks reach 23552, and a 24th would reach 24576, so it waits for a later call. A time already
  // reached mixes nothing.
  while (dspClock_ + blockLength_ <= target)
    mixBlocks(1);
  return OK;
}

void System::injectDeviceListChange()
{
  deviceListChanged_ = true;
}

Result System::close()
{
  stopThreads();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Goes through every slot, used or not, so freeVoice must accept an empty one. Fading tails are
  // cut here.
  for (size_t slot = 0; slot < voices_.size(); ++slot)
    freeVoice(int(slot));
  // The mixer thread has been joined by now, so nothing is writing to the output when it goes.
  output_.reset();
  outputType_ = requestedOutput_;
  initialised_ = false;
  return OK;
}

Result System::release()
{
  // Requires a system made by System_Create, which allocates it with new; no member may be touched
  // after this line.
  delete this;
  return OK;
}

}  // namespace ksound
