#pragma once
// The bytes a sound decodes: a disk file, a memory block, or user file
// callbacks, seen through a window (file offset, length). Reads report
// ERR_NOTREADY when user callbacks have not received the data yet, so
// decoders can come back later ("starving") instead of failing.
//
// Threading: one thread at a time (the loader, then the stream thread).
#include "Kits/Sound/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ksound {

struct FileCallbacks
{
  FileOpenCallback open = nullptr;
  FileCloseCallback close = nullptr;
  FileReadCallback read = nullptr;
  FileSeekCallback seek = nullptr;
  // The file may still be arriving (a sound's own callbacks, a download's):
  // an end of file short of the size announced at open is data not there yet.
  bool mayGrow = false;
  bool present() const { return open && read; }
};

class FileSource
{
public:
  // Opens name through the callbacks (or the disk when none are given),
  // windowed to [offset, offset + length); length 0 = to the end.
  static Result open(const char* name, const FileCallbacks& callbacks, void* userData,
                     uint64_t offset, uint64_t length, std::unique_ptr<FileSource>* source);
  static std::unique_ptr<FileSource> fromMemory(std::vector<uint8_t> bytes);
  ~FileSource();

  // Reads up to size bytes at the current position; *got says how many.
  // OK when all came, ERR_FILE_EOF at the window's end, ERR_NOTREADY when
  // the callbacks are waiting for data, another code on failure.
  Result read(void* buffer, size_t size, size_t* got);
  Result seek(uint64_t position);  // within the window
  uint64_t tell() const { return position_; }
  uint64_t size() const { return length_; }

private:
  FileSource() = default;
  Result readRaw(void* buffer, size_t size, size_t* got);

  FileCallbacks callbacks_;
  void* handle_ = nullptr;
  void* userData_ = nullptr;
  std::vector<uint8_t> memory_;
  bool isMemory_ = false;
  uint64_t offset_ = 0;
  uint64_t length_ = 0;
  uint64_t position_ = 0;
  uint64_t callbackPosition_ = UINT64_MAX;  // where the callbacks' cursor is
};

}  // namespace ksound
