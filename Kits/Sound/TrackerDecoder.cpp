// Tracker modules (IT, MOD, S3M, XM) held in memory, rendered to stereo by
// libopenmpt at a fixed rate: the module is played once, without looping.
#include "Kits/Sound/Decoder.h"

#include <libopenmpt/libopenmpt.h>

namespace ksound {
namespace {

constexpr int kRenderRate = 48000;

class TrackerDecoder final : public Decoder
{
public:
  explicit TrackerDecoder(openmpt_module* module) : module_(module)
  {
    channels_ = 2;
    rate_ = kRenderRate;
    length_ = int64_t(openmpt_module_get_duration_seconds(module_) * kRenderRate);
  }
  ~TrackerDecoder() override { openmpt_module_destroy(module_); }

  Result read(float* out, size_t frames, size_t* got) override
  {
    *got = openmpt_module_read_interleaved_float_stereo(module_, kRenderRate, frames, out);
    return *got < frames ? ERR_FILE_EOF : OK;
  }

  Result seek(uint64_t frame) override
  {
    openmpt_module_set_position_seconds(module_, double(frame) / kRenderRate);
    return OK;
  }

private:
  openmpt_module* module_;
};

}  // namespace

Result openTrackerDecoder(const std::vector<uint8_t>& bytes, std::unique_ptr<Decoder>* decoder)
{
  int error = 0;
  openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                              nullptr, openmpt_error_func_ignore, nullptr, &error,
                                                              nullptr, nullptr);
  if (!module)
    return ERR_FORMAT;
  *decoder = std::make_unique<TrackerDecoder>(module);
  return OK;
}

}  // namespace ksound
