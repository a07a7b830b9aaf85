/*
 * Turns a decoder into playable samples and answers queries about the sound. adoptDecoder either
 * decodes everything into memory or, for a stream, keeps the decoder for later. A stream then runs
 * through a ring of floats: fillStream decodes into it, takeStreamFrames drains it and seekStream
 * empties it after moving the decoder. Where both stream locks are needed, decoderMutex_ is taken
 * before ringMutex_. release detaches the sound from voices, loader and streams before its owner
 * lets it go.
 */
#include "Kits/Sound/Sound.h"

#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ksound {
namespace {

constexpr size_t kDecodeChunkFrames = 4096;
constexpr int kBlockingRetryLimit = 5000;   // 1 ms apart: how long a blocking open waits for data

}  // namespace

Result Sound::getOpenState(OpenState* state, unsigned* percentbuffered, bool* starving, bool* diskbusy)
{
  KSOUND_ANSWER_INJECTED_FAILURE("Sound::getOpenState");
  if (state)
    *state = OpenState(openState_.load());
  if (percentbuffered)
  {
    std::lock_guard<std::mutex> guard(ringMutex_);
    // A sound without channels gets capacity 0 and reports 100 percent, which also keeps zero out
    // of the division.
    size_t capacity = channels_ > 0 ? system_->streamBufferBytes_ / 2 : 0;
    *percentbuffered = !isStream() || capacity == 0 ? 100 : unsigned(std::min<size_t>(100, ring_.size() * 100 / capacity));
  }
  if (starving)
    *starving = starving_.load();
  if (diskbusy)
    *diskbusy = false;
  return OK;
}

Result Sound::getNumSubSounds(int* count)
{
  KSOUND_ANSWER_INJECTED_FAILURE("Sound::getNumSubSounds");
  *count = int(subsounds_.size());
  return OK;
}

Result Sound::getSubSound(int index, Sound** subsound)
{
  KSOUND_ANSWER_INJECTED_FAILURE("Sound::getSubSound");
  if (index < 0 || size_t(index) >= subsounds_.size())
    return ERR_INVALID_PARAM;
  *subsound = subsounds_[size_t(index)].get();
  return OK;
}

Result Sound::setUserData(void* data)
{
  KSOUND_ANSWER_INJECTED_FAILURE("Sound::setUserData");
  userData_ = data;
  return OK;
}

Result Sound::getUserData(void** data)
{
  *data = userData_;
  return OK;
}

Result Sound::getMode(Mode* mode)
{
  KSOUND_ANSWER_INJECTED_FAILURE("Sound::getMode");
  *mode = mode_;
  return OK;
}

Result Sound::setMode(Mode mode)
{
  constexpr Mode loopBits = MODE_LOOP_OFF | MODE_LOOP_NORMAL;
  if ((mode & ~loopBits) != 0)
    return ERR_INVALID_PARAM;
  // Both loop bits are replaced together, so passing 0 clears them; the other mode bits stay.
  mode_ = (mode_ & ~loopBits) | mode;
  return OK;
}

Result Sound::setLoopPoints(unsigned loopstart, unsigned loopstarttype, unsigned loopend, unsigned loopendtype)
{
  KSOUND_ANSWER_INJECTED_FAILURE("Sound::setLoopPoints");
  if (loopstarttype != TIMEUNIT_PCM || loopendtype != TIMEUNIT_PCM || loopstart > loopend)
    return ERR_INVALID_PARAM;
  // The loop end is inclusive: a sound of 1000 frames accepts 999 at most. When the length is not
  // known to be positive, this check is skipped.
  if (lengthFrames_ > 0 && int64_t(loopend) >= lengthFrames_)
    return ERR_INVALID_PARAM;
  loopStart_ = loopstart;
  loopEnd_ = loopend;
  return OK;
}

Result Sound::getLoopPoints(unsigned* loopstart, unsigned loopstarttype, unsigned* loopend, unsigned loopendtype)
{
  if (loopstarttype != TIMEUNIT_PCM || loopendtype != TIMEUNIT_PCM)
    return ERR_INVALID_PARAM;
  if (loopstart)
    *loopstart = unsigned(loopStart_);
  if (loopend)
    *loopend = unsigned(loopEnd_);
  return OK;
}

Result Sound::getLength(unsigned* length, unsigned lengthtype)
{
  // A negative length reads as 0. The 64-bit type also gives the millisecond product room: 66150
  // frames at 44100 Hz make 1500 ms.
  int64_t frames = std::max<int64_t>(lengthFrames_, 0);
  if (lengthtype == TIMEUNIT_PCM)
    *length = unsigned(frames);
  else if (lengthtype == TIMEUNIT_MS)
    *length = rate_ ? unsigned(frames * 1000 / rate_) : 0;
  else
    return ERR_INVALID_PARAM;
  return OK;
}

Result Sound::getDefaults(float* frequency, int* channels)
{
  if (frequency)
    *frequency = float(rate_);
  if (channels)
    *channels = channels_;
  return OK;
}

Result Sound::getSystemObject(System** system)
{
  *system = system_;
  return OK;
}

Result Sound::release()
{
  if (parent_)
    return ERR_UNSUPPORTED;   // subsounds go with their bank
  // Copied because this object may be gone after the erase at the end, while the guards still
  // refer to the system's mutexes.
  System* system = system_;
  std::lock_guard<std::recursive_mutex> guard(system->lock_);
  for (size_t slot = 0; slot < system->voices_.size(); ++slot)
  {
    System::Voice& voice = system->voices_[slot];
    // Releasing a bank also ends the voices that play its subsounds.
    bool playsThis = System::holdsVoice(voice) && voice.sound && (voice.sound == this || voice.sound->parent_ == this);
    if (playsThis)
      system->endVoice(int(slot), false);   // a stopped voice's tail is cut: it reads this sound
  }
  {
    // Out of the loader's and the stream thread's hands before it goes.
    std::unique_lock<std::mutex> queue(system->queueMutex_);
    auto& jobs = system->loaderQueue_;
    // Queued jobs go first, so the loader cannot pick this sound up again while the wait below has
    // the queue mutex unlocked. The wait then lasts until a load already running on it is over.
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [this](const auto& job) { return job.first == this; }), jobs.end());
    system->loaderIdle_.wait(queue, [&] { return system->loading_ != this; });
    auto& streams = system->streams_;
    streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
  }
  // Taken once the sound has left the stream list and held across the erase, so the object cannot
  // go while another thread holds this mutex.
  std::lock_guard<std::mutex> streaming(system->streamPass_);
  auto& sounds = system->sounds_;
  auto found = std::find_if(sounds.begin(), sounds.end(), [this](const auto& owned) { return owned.get() == this; });
  if (found == sounds.end())
    return ERR_INVALID_HANDLE;
  sounds.erase(found);
  return OK;
}

Result Sound::adoptDecoder(std::unique_ptr<Decoder> decoder, bool stream)
{
  channels_ = decoder->channels();
  rate_ = decoder->rate();
  lengthFrames_ = decoder->lengthFrames();
  if (stream)
  {
    decoder_ = std::move(decoder);
    // The last frame, since the loop end is inclusive; an unknown length leaves 0.
    loopEnd_ = lengthFrames_ > 0 ? uint64_t(lengthFrames_ - 1) : 0;
    return OK;
  }
  std::vector<float> chunk(kDecodeChunkFrames * size_t(channels_));
  int waits = 0;
  for (;;)
  {
    size_t got = 0;
    Result result = decoder->read(chunk.data(), kDecodeChunkFrames, &got);
    // Appended before the result is looked at, because a read can deliver frames together with
    // ERR_FILE_EOF or ERR_NOTREADY.
    samples_.insert(samples_.end(), chunk.begin(), chunk.begin() + long(got * size_t(channels_)));
    if (result == ERR_FILE_EOF)
      break;
    if (result == ERR_NOTREADY)
    {
      // Only reads that bring nothing count and sleep, so the open gives up after about five
      // seconds of them. A full chunk resets the count.
      if (got == 0 && ++waits > kBlockingRetryLimit)
        return ERR_NOTREADY;
      if (got == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (result != OK)
      return result;
    waits = 0;
  }
  // The decoded frame count replaces the length the decoder announced.
  lengthFrames_ = int64_t(samples_.size() / size_t(channels_));
  loopEnd_ = lengthFrames_ > 0 ? uint64_t(lengthFrames_ - 1) : 0;
  if (channels_ > 2)
  {
    // Sounds with more than two channels also get a stereo copy. In a six-channel sound, frame 3
    // is read from float 18 on and written to floats 6 and 7.
    stereoSamples_.resize(size_t(lengthFrames_) * 2);
    for (size_t frame = 0; frame < size_t(lengthFrames_); ++frame)
      foldFrameToStereo(&samples_[frame * size_t(channels_)], size_t(channels_), &stereoSamples_[frame * 2],
                        &stereoSamples_[frame * 2 + 1]);
  }
  return OK;
}

Result Sound::fillStream(size_t capacityFrames)
{
  // Held for the whole fill, so seekStream cannot clear the ring between a read and its append,
  // which would let frames from the old position in after the seek.
  std::lock_guard<std::mutex> decoding(decoderMutex_);
  std::vector<float> chunk;
  for (;;)
  {
    size_t queued;
    {
      // The ring lock covers only the count and the append, so takeStreamFrames need not wait for
      // a decode.
      std::lock_guard<std::mutex> ring(ringMutex_);
      queued = ring_.size() / size_t(channels_);
    }
    if (decoderEnded_ || queued >= capacityFrames)
      return OK;
    // Never decodes past the room left: with 8000 of 10000 frames queued, it asks for 2000.
    size_t wanted = std::min(kDecodeChunkFrames, capacityFrames - queued);
    chunk.resize(wanted * size_t(channels_));
    size_t got = 0;
    Result result = decoder_->read(chunk.data(), wanted, &got);
    {
      std::lock_guard<std::mutex> ring(ringMutex_);
      ring_.insert(ring_.end(), chunk.begin(), chunk.begin() + long(got * size_t(channels_)));
    }
    if (result == ERR_NOTREADY)
    {
      // A partial read is not starvation, as some frames still reached the ring.
      starving_ = got == 0;
      return ERR_NOTREADY;
    }
    starving_ = false;
    if (result == ERR_FILE_EOF)
    {
      // A looping stream rewinds to frame 0 and keeps filling in the same call. If it does not
      // loop or the rewind fails, the stream ends here.
      bool rewound = looping() && decoder_->seek(0) == OK;
      decoderEnded_ = !rewound;
      if (!rewound)
        return ERR_FILE_EOF;
      continue;
    }
    if (result != OK)
    {
      // A decode failure also ends the stream; later fills return at once until seekStream clears
      // the flag.
      decoderEnded_ = true;
      return result;
    }
  }
}

// Hands out whole frames and may return fewer than asked. The end is reported only on a short take
// that empties the ring after the decoder has finished: with 300 frames left, asking for 512
// returns 300 and sets ended. If exactly 512 were left, the next call returns 0 and sets it.
size_t Sound::takeStreamFrames(float* out, size_t frames, bool* ended)
{
  std::lock_guard<std::mutex> ring(ringMutex_);
  size_t available = std::min(frames, ring_.size() / size_t(channels_));
  size_t floats = available * size_t(channels_);
  std::copy(ring_.begin(), ring_.begin() + long(floats), out);
  ring_.erase(ring_.begin(), ring_.begin() + long(floats));
  *ended = decoderEnded_ && ring_.empty() && available < frames;
  return available;
}

Result Sound::seekStream(uint64_t frame)
{
  std::lock_guard<std::mutex> decoding(decoderMutex_);
  Result result = decoder_->seek(frame);
  // A failed seek returns before the ring is cleared, so the frames already queued can still be
  // taken.
  if (result != OK)
    return result;
  std::lock_guard<std::mutex> ring(ringMutex_);
  ring_.clear();
  // Lets fillStream decode again after a stream had reached its end.
  decoderEnded_ = false;
  return OK;
}

}  // namespace ksound
