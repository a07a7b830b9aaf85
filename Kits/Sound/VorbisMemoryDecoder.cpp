// Ogg Vorbis held in memory (a sample bank's subsound, read in place from
// the bank's bytes) through libvorbisfile's callback interface. A chained
// stream plays every link in turn.
#include "Kits/Sound/Decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace ksound {
namespace {

class VorbisMemoryDecoder final : public Decoder
{
public:
  VorbisMemoryDecoder(std::shared_ptr<const std::vector<uint8_t>> bank, size_t offset, size_t size)
      : bank_(std::move(bank)), bytes_(bank_->data() + offset), size_(size)
  {
  }
  ~VorbisMemoryDecoder() override
  {
    if (opened_)
      ov_clear(&file_);
  }

  Result open()
  {
    ov_callbacks callbacks = {read, seek, nullptr, tell};
    if (ov_open_callbacks(this, &file_, nullptr, 0, callbacks) != 0)
      return ERR_FORMAT;
    opened_ = true;
    vorbis_info* info = ov_info(&file_, 0);
    // A chain of streams (files joined end to end) is one sound only when
    // every link has the first one's rate and channels: frames of another
    // layout cannot go where the first link's go.
    for (long link = 1; link < ov_streams(&file_); ++link)
    {
      const vorbis_info* other = ov_info(&file_, int(link));
      if (!other || other->channels != info->channels || other->rate != info->rate)
        return ERR_FORMAT;
    }
    // The open of a chain can leave the read past a first link held in a
    // single page (a short sound), which would then never be heard.
    if (ov_streams(&file_) > 1 && ov_pcm_seek(&file_, 0) != 0)
      return ERR_FORMAT;
    channels_ = info->channels;
    fileOrder_ = vorbisChannelInFileOrder(channels_);
    rate_ = int(info->rate);
    ogg_int64_t total = ov_pcm_total(&file_, -1);
    length_ = total >= 0 ? total : -1;
    return OK;
  }

  Result read(float* out, size_t frames, size_t* got) override
  {
    *got = 0;
    while (*got < frames)
    {
      float** planes = nullptr;
      int section = 0;
      long count = ov_read_float(&file_, &planes, int(std::min<size_t>(frames - *got, 4096)), &section);
      if (count == 0)
        return ERR_FILE_EOF;
      if (count < 0)
        return ERR_FILE_BAD;
      for (long frame = 0; frame < count; ++frame)
        for (int channel = 0; channel < channels_; ++channel)
          out[(*got + size_t(frame)) * size_t(channels_) + size_t(fileOrder_ ? fileOrder_[channel] : channel)] =
              planes[channel][frame];
      *got += size_t(count);
    }
    return OK;
  }

  Result seek(uint64_t frame) override
  {
    return ov_pcm_seek(&file_, ogg_int64_t(frame)) == 0 ? OK : ERR_FILE_COULDNOTSEEK;
  }

private:
  static VorbisMemoryDecoder* self(void* user) { return static_cast<VorbisMemoryDecoder*>(user); }
  static size_t read(void* buffer, size_t size, size_t count, void* user)
  {
    VorbisMemoryDecoder& decoder = *self(user);
    size_t bytes = std::min(size * count, decoder.size_ - decoder.position_);
    if (bytes == 0)
      return 0;  // an empty subsound has no bytes to copy from
    std::memcpy(buffer, decoder.bytes_ + decoder.position_, bytes);
    decoder.position_ += bytes;
    return size ? bytes / size : 0;
  }
  static int seek(void* user, ogg_int64_t offset, int whence)
  {
    VorbisMemoryDecoder& decoder = *self(user);
    ogg_int64_t base = whence == SEEK_CUR ? ogg_int64_t(decoder.position_)
                     : whence == SEEK_END ? ogg_int64_t(decoder.size_) : 0;
    ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(decoder.size_))
      return -1;
    decoder.position_ = size_t(target);
    return 0;
  }
  static long tell(void* user) { return long(self(user)->position_); }

  std::shared_ptr<const std::vector<uint8_t>> bank_;
  const uint8_t* bytes_;  // the subsound's first byte in the bank
  size_t size_;           // bytes
  size_t position_ = 0;
  OggVorbis_File file_ = {};
  bool opened_ = false;
  const int* fileOrder_ = nullptr;   // where each Vorbis channel goes in the frames handed out
};

}  // namespace

Result openVorbisMemoryDecoder(std::shared_ptr<const std::vector<uint8_t>> bank, size_t offset, size_t size,
                               std::unique_ptr<Decoder>* decoder)
{
  if (offset > bank->size() || size > bank->size() - offset)
    return ERR_INVALID_PARAM;
  auto opened = std::make_unique<VorbisMemoryDecoder>(std::move(bank), offset, size);
  Result result = opened->open();
  if (result == OK)
    *decoder = std::move(opened);
  return result;
}

}  // namespace ksound
