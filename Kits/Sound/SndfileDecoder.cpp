// WAV, FLAC, Ogg Vorbis and raw PCM through libsndfile's virtual I/O, so
// every byte comes through the FileSource (user callbacks included).
#include "Kits/Sound/Decoder.h"

#include <sndfile.h>

namespace ksound {
namespace {

class SndfileDecoder final : public Decoder
{
public:
  explicit SndfileDecoder(std::unique_ptr<FileSource> source) : source_(std::move(source)) {}
  ~SndfileDecoder() override
  {
    if (file_)
      sf_close(file_);
  }

  Result open(const CreateSoundExInfo* raw)
  {
    SF_INFO info = {};
    if (raw)
    {
      info.samplerate = raw->defaultfrequency;
      info.channels = raw->numchannels;
      info.format = SF_FORMAT_RAW | rawSubtype(raw->format);
      if (info.samplerate <= 0 || info.channels <= 0 || (info.format & SF_FORMAT_SUBMASK) == 0)
        return ERR_FORMAT;
    }
    SF_VIRTUAL_IO io = {length, seek, read, nullptr, tell};
    file_ = sf_open_virtual(&io, SFM_READ, &info, this);
    if (!file_)
      return lastRead_ == ERR_NOTREADY ? ERR_NOTREADY : ERR_FORMAT;
    channels_ = info.channels;
    rate_ = info.samplerate;
    length_ = info.frames;
    vorbisOrder_ = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
    return OK;
  }

  Result read(float* out, size_t frames, size_t* got) override
  {
    lastRead_ = OK;
    sf_count_t count = sf_readf_float(file_, out, sf_count_t(frames));
    *got = count > 0 ? size_t(count) : 0;
    if (vorbisOrder_)
      reorderVorbisChannels(out, *got, channels_, true);
    if (*got == frames)
      return OK;
    if (lastRead_ == ERR_NOTREADY)
      return ERR_NOTREADY;
    if (lastRead_ != OK && lastRead_ != ERR_FILE_EOF)
      return lastRead_;
    return ERR_FILE_EOF;
  }

  Result seek(uint64_t frame) override
  {
    lastRead_ = OK;
    if (sf_seek(file_, sf_count_t(frame), SEEK_SET) < 0)
      return lastRead_ == ERR_FILE_COULDNOTSEEK || lastRead_ == OK ? ERR_FILE_COULDNOTSEEK : lastRead_;
    return lastRead_ == ERR_FILE_COULDNOTSEEK ? ERR_FILE_COULDNOTSEEK : OK;
  }

private:
  static int rawSubtype(int format)
  {
    switch (format)
    {
      case SOUND_FORMAT_PCM8: return SF_FORMAT_PCM_S8;
      case SOUND_FORMAT_PCM16: return SF_FORMAT_PCM_16;
      case SOUND_FORMAT_PCM24: return SF_FORMAT_PCM_24;
      case SOUND_FORMAT_PCM32: return SF_FORMAT_PCM_32;
      case SOUND_FORMAT_PCMFLOAT: return SF_FORMAT_FLOAT;
      default: return 0;
    }
  }
  static SndfileDecoder* self(void* user) { return static_cast<SndfileDecoder*>(user); }
  static sf_count_t length(void* user) { return sf_count_t(self(user)->source_->size()); }
  static sf_count_t tell(void* user) { return sf_count_t(self(user)->source_->tell()); }
  static sf_count_t seek(sf_count_t offset, int whence, void* user)
  {
    FileSource& source = *self(user)->source_;
    sf_count_t base = whence == SEEK_CUR ? sf_count_t(source.tell()) : whence == SEEK_END ? sf_count_t(source.size()) : 0;
    sf_count_t target = base + offset;
    if (target < 0 || source.seek(uint64_t(target)) != OK)
    {
      self(user)->lastRead_ = ERR_FILE_COULDNOTSEEK;
      return -1;
    }
    return target;
  }
  // libsndfile keeps the whole samples of a short read and drops the bytes
  // of a sample it cuts, so a read of a file that is still arriving goes
  // back to the source unless it came whole: the next one starts where it
  // did, on a sample.
  static sf_count_t read(void* buffer, sf_count_t count, void* user)
  {
    FileSource& source = *self(user)->source_;
    size_t got = 0;
    Result result = source.read(buffer, size_t(count), &got);
    if (result == ERR_NOTREADY && got > 0 && source.seek(source.tell() - got) == OK)
      got = 0;
    if (result != OK)
      self(user)->lastRead_ = result;
    return sf_count_t(got);
  }

  std::unique_ptr<FileSource> source_;
  SNDFILE* file_ = nullptr;
  Result lastRead_ = OK;
  bool vorbisOrder_ = false;   // Ogg Vorbis frames come in Vorbis channel order; callers get file order
};

}  // namespace

Result openSndfileDecoder(std::unique_ptr<FileSource> source, const CreateSoundExInfo* rawFormat,
                          std::unique_ptr<Decoder>* decoder)
{
  auto opened = std::make_unique<SndfileDecoder>(std::move(source));
  Result result = opened->open(rawFormat);
  if (result == OK)
    *decoder = std::move(opened);
  return result;
}

}  // namespace ksound
