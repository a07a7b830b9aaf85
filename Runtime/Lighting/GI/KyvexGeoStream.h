#pragma once
// KyvexGeoStream: the GI kit's byte stream over an open engine file. Reads
// go through a 4096-byte page aligned to 4096-byte file offsets, so that the
// kit's many small reads cost one file read per page; a read that crosses a
// page or passes the end of the file goes straight to the file. Writes
// gather in the same buffer while they extend it, and are written out when
// they stop doing so and when the stream is destroyed.
//
// A failed read or write clears the ok flag for good (the kit's readers
// check it once at the end). Seek never fails: a later read past the end
// does. A failed read leaves the position where it was.
//
// Threading: one thread at a time; it lives on its user's stack.
// Ownership: the accessor is the caller's and must stay open while the
// stream lives.
#include <cstdint>

#include "Kits/GI/Stream.h"

class FileAccessor;

class KyvexGeoStream : public kgi::IStream
{
public:
  static constexpr uint64_t kPageSize = 4096;

  explicit KyvexGeoStream(FileAccessor& accessor) : m_Accessor(accessor) {}
  ~KyvexGeoStream() override;
  KyvexGeoStream(const KyvexGeoStream&) = delete;
  KyvexGeoStream& operator=(const KyvexGeoStream&) = delete;

  size_t Write(const void* source, size_t elementSize, size_t count) override;
  size_t Read(void* destination, size_t elementSize, size_t count) override;
  uint64_t Tell() override { return m_Position; }
  bool Seek(uint64_t position) override;
  bool IsEof() override { return m_End; }
  bool IsOk() override { return m_Ok; }

private:
  bool InBuffer(uint64_t position, uint64_t size) const;
  // Writes the pending bytes at the buffer's start; false on a failed or short write.
  bool WritePending();

  FileAccessor& m_Accessor;
  bool m_Ok = true;
  bool m_End = false;     // never set: the end shows as a failed read
  bool m_Writing = false; // the buffer holds pending writes rather than read bytes
  uint64_t m_Position = 0;
  uint64_t m_BufferStart = 0; // file offset of m_Buffer[0]
  uint64_t m_BufferBytes = 0; // valid (reading) or pending (writing) bytes
  uint8_t m_Buffer[kPageSize];
};
