#pragma once
// The byte stream the kit reads and writes its data records through. The
// host implements it over its own files. A stream never throws: a failed
// read or write clears its ok state for good, which every record reader
// checks once it is done.
//
// Threading: one thread at a time.
#include <cstddef>
#include <cstdint>

namespace kgi
{
class IStream
{
public:
  virtual ~IStream() = default;
  // Elements written: count, or 0 on failure.
  virtual size_t Write(const void* source, size_t elementSize, size_t count) = 0;
  // Elements read; fewer than count on failure.
  virtual size_t Read(void* destination, size_t elementSize, size_t count) = 0;
  virtual uint64_t Tell() = 0;
  virtual bool Seek(uint64_t position) = 0;
  virtual bool IsEof() = 0;
  virtual bool IsOk() = 0;
};
} // namespace kgi
