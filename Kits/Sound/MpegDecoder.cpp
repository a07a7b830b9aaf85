// MP3 through libmpg123 in feed mode: bytes are pushed as the file yields
// them, so a partial download decodes as far as it has arrived and resumes
// when more comes (ERR_NOTREADY in between).
#include "Kits/Sound/Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <mutex>
#include <thread>

namespace ksound {
namespace {

constexpr size_t kFeedChunk = 4096;  // bytes pushed per refill
constexpr int kOpenWaitLimit = 5000;  // 1 ms apart

class MpegDecoder final : public Decoder
{
public:
  explicit MpegDecoder(std::unique_ptr<FileSource> source) : source_(std::move(source)) {}
  ~MpegDecoder() override
  {
    if (handle_)
      mpg123_delete(handle_);
  }

  Result open()
  {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    Result result = startFeed();
    if (result != OK)
      return result;
    // Feed until the first frame tells the format, waiting a while for
    // data that has not arrived yet.
    for (int waits = 0;;)
    {
      size_t done = 0;
      int status = mpg123_read(handle_, nullptr, 0, &done);
      if (status == MPG123_NEW_FORMAT)
        break;
      if (status != MPG123_NEED_MORE && status != MPG123_OK)
        return ERR_FORMAT;
      Result fed = feed();
      if (fed == ERR_FILE_EOF)
        return ERR_FORMAT;   // the whole file holds no frame
      if (fed == ERR_NOTREADY && ++waits <= kOpenWaitLimit)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (fed != OK)
        return fed;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    mpg123_getformat(handle_, &rate, &channels, &encoding);
    rate_ = int(rate);
    channels_ = channels;
    // Frames of another channel count later in the file (MP3s joined end to
    // end) are converted to this one: read as they come, a stereo part
    // after a mono one would play at half its pitch.
    mpg123_format_none(handle_);
    mpg123_format(handle_, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32);
    return OK;
  }

  Result read(float* out, size_t frames, size_t* got) override
  {
    *got = 0;
    size_t wantedBytes = frames * size_t(channels_) * sizeof(float);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
    size_t filled = 0;
    while (filled < wantedBytes)
    {
      size_t done = 0;
      int status = mpg123_read(handle_, bytes + filled, wantedBytes - filled, &done);
      filled += done;
      if (status == MPG123_NEW_FORMAT && !keepsFormat())
        break;   // a part of another rate cannot follow: the sound ends before it
      if (status == MPG123_OK || status == MPG123_NEW_FORMAT)
        continue;
      if (status == MPG123_DONE)
        break;
      if (status != MPG123_NEED_MORE)
      {
        *got = filled / (size_t(channels_) * sizeof(float));
        return ERR_FILE_BAD;
      }
      if (sourceEnded_)
        break;
      Result fed = feed();
      if (fed == ERR_NOTREADY)
      {
        *got = filled / (size_t(channels_) * sizeof(float));
        return ERR_NOTREADY;
      }
      if (fed != OK && fed != ERR_FILE_EOF)
        return fed;
    }
    *got = filled / (size_t(channels_) * sizeof(float));
    return *got == frames ? OK : ERR_FILE_EOF;
  }

  // Feed mode cannot jump: restart from the file's start and decode up to
  // the frame, which keeps seeks exact.
  Result seek(uint64_t frame) override
  {
    Result rewound = source_->seek(0);
    if (rewound != OK)
      return ERR_FILE_COULDNOTSEEK;
    mpg123_delete(handle_);
    handle_ = nullptr;
    sourceEnded_ = false;
    Result result = open();
    if (result != OK)
      return result;
    std::vector<float> scratch(4096 * size_t(channels_));
    while (frame > 0)
    {
      size_t got = 0;
      size_t step = size_t(std::min<uint64_t>(frame, 4096));
      result = read(scratch.data(), step, &got);
      frame -= got;
      if (result != OK)
        return result == ERR_FILE_EOF ? OK : result;
    }
    return OK;
  }

private:
  // Whether the output format, after a change in the file, is still the
  // rate and channel count the sound was opened with.
  bool keepsFormat()
  {
    long rate = 0;
    int channels = 0, encoding = 0;
    return mpg123_getformat(handle_, &rate, &channels, &encoding) == MPG123_OK && rate == rate_ &&
           channels == channels_;
  }

  Result startFeed()
  {
    int error = 0;
    handle_ = mpg123_new(nullptr, &error);
    if (!handle_)
      return ERR_MEMORY;
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
      mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    return mpg123_open_feed(handle_) == MPG123_OK ? OK : ERR_INTERNAL;
  }

  // Pushes the next chunk of the file: OK when bytes went in, else
  // ERR_FILE_EOF, ERR_NOTREADY or a failure.
  Result feed()
  {
    unsigned char chunk[kFeedChunk];
    size_t got = 0;
    Result result = source_->read(chunk, sizeof chunk, &got);
    if (got)
      mpg123_feed(handle_, chunk, got);
    if (result == ERR_FILE_EOF)
      sourceEnded_ = true;
    return got ? OK : result;   // any bytes fed count; else why none came
  }

  std::unique_ptr<FileSource> source_;
  mpg123_handle* handle_ = nullptr;
  bool sourceEnded_ = false;
};

}  // namespace

Result openMpegDecoder(std::unique_ptr<FileSource> source, std::unique_ptr<Decoder>* decoder)
{
  auto opened = std::make_unique<MpegDecoder>(std::move(source));
  Result result = opened->open();
  if (result == OK)
    *decoder = std::move(opened);
  return result;
}

}  // namespace ksound
