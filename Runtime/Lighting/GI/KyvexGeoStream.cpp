/*
 * Serves small reads and writes from one page-sized buffer, with m_Writing telling which kind of
 * bytes it holds. Read writes out pending bytes before it reuses the buffer, and Write drops read
 * bytes. Both move the position only on success.
 */
#include "Runtime/Lighting/GI/KyvexGeoStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Files/VFS/FileAccessor.h"

namespace
{
// elementSize x count, false when it does not fit 64 bits.
bool ByteCount(size_t elementSize, size_t count, uint64_t& bytes)
{
  return !__builtin_mul_overflow(uint64_t(elementSize), uint64_t(count), &bytes);
}
} // namespace

KyvexGeoStream::~KyvexGeoStream()
{
  if (m_Writing && m_BufferBytes > 0)
    WritePending();
}

bool KyvexGeoStream::Seek(uint64_t position)
{
  m_Position = position;
  return true;
}

bool KyvexGeoStream::InBuffer(uint64_t position, uint64_t size) const
{
  // Subtracting instead of adding avoids overflow. With 100 bytes from offset 4096, a read of 10
  // at 4190 fails: only 6 remain.
  return position >= m_BufferStart && position - m_BufferStart <= m_BufferBytes &&
         size <= m_BufferBytes - (position - m_BufferStart);
}

bool KyvexGeoStream::WritePending()
{
  uint64_t written = 0;
  const bool ok = m_Accessor.WriteAt(m_BufferStart, m_BufferBytes, m_Buffer, &written) && written == m_BufferBytes;
  // Cleared even on failure, so failed bytes are dropped and not tried again.
  m_BufferBytes = 0;
  if (!ok)
    m_Ok = false;
  return ok;
}

size_t KyvexGeoStream::Read(void* destination, size_t elementSize, size_t count)
{
  uint64_t n = 0;
  if (!ByteCount(elementSize, count, n) || m_Position > UINT64_MAX - n)
  {
    m_Ok = false;
    return 0;
  }
  if (n == 0)
    return 0;
  // Pending bytes must reach the file first, or the read would miss them.
  if (m_Writing)
  {
    if (m_BufferBytes > 0 && !WritePending())
      return 0;
    m_Writing = false;
  }
  if (!InBuffer(m_Position, n))
  {
    // Position 5000 gives page 4096: 100 bytes end at 5100 and use the page, while 4000 bytes end
    // at 9000, past 8192, and go direct.
    const uint64_t page = m_Position & ~(kPageSize - 1);
    if (m_Position + n <= page + kPageSize)
    {
      uint64_t read = 0;
      if (!m_Accessor.ReadAt(page, kPageSize, m_Buffer, &read))
      {
        m_BufferBytes = 0;
        m_Ok = false;
        return 0;
      }
      m_BufferStart = page;
      // Near the end of the file the page may be short; a request beyond it then falls through to
      // the direct read, which reports the failure.
      m_BufferBytes = read;
    }
  }
  if (InBuffer(m_Position, n))
    std::memcpy(destination, m_Buffer + (m_Position - m_BufferStart), size_t(n));
  else
  {
    uint64_t read = 0;
    if (!m_Accessor.ReadAt(m_Position, n, destination, &read) || read < n)
    {
      m_Ok = false;
      // Only whole elements count: 10 bytes of 4-byte elements give 2.
      return elementSize ? size_t(read / elementSize) : 0;
    }
  }
  m_Position += n;
  return count;
}

size_t KyvexGeoStream::Write(const void* source, size_t elementSize, size_t count)
{
  uint64_t n = 0;
  if (!ByteCount(elementSize, count, n) || m_Position > UINT64_MAX - n)
  {
    m_Ok = false;
    return 0;
  }
  if (!m_Writing)
  {
    // Read bytes in the buffer are no longer what the file will hold.
    m_Writing = true;
    m_BufferStart = m_Position;
    m_BufferBytes = 0;
  }
  // A write must touch or overlap the pending bytes, as a gap would send stale bytes to the file.
  // With 50 pending from offset 100, a write at 150 extends them, one at 151 does not.
  const bool extends = m_Position >= m_BufferStart && m_Position <= m_BufferStart + m_BufferBytes &&
                       m_Position + n <= m_BufferStart + kPageSize;
  if (!extends)
  {
    if (m_BufferBytes > 0 && !WritePending())
      return 0;
    m_BufferStart = m_Position;
    m_BufferBytes = 0;
  }
  if (m_Position + n <= m_BufferStart + kPageSize)
  {
    std::memcpy(m_Buffer + (m_Position - m_BufferStart), source, size_t(n));
    // The maximum keeps later pending bytes when a write lands in the middle.
    m_BufferBytes = std::max(m_BufferBytes, m_Position + n - m_BufferStart);
  }
  else
  {
    // Larger than a page, so written directly; earlier pending bytes were written out above, which
    // keeps the order of writes.
    uint64_t written = 0;
    if (!m_Accessor.WriteAt(m_Position, n, source, &written) || written != n)
    {
      m_Ok = false;
      return 0;
    }
  }
  m_Position += n;
  return count;
}
