/*
 * Carries a byte stream from one writer to one reader through a ring, a growable buffer or the
 * caller's own memory. Each side advances its position up to a cached limit and takes a slow path
 * only beyond it. CommitWrite and ReleaseRead publish base + position, from which the other side
 * computes its limit. In the ring, a side without room spins, then sleeps until the other
 * publishes. Reads must repeat the sizes and alignments of the writes, because both sides work out
 * padding and skipped ring tails for themselves.
 */
#include "Runtime/Foundation/Jobs/CrossThreadStreamBuffer.h"

#include <algorithm>
#include <ctime>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Atomic.h"
#include "Runtime/Foundation/Threads/Semaphore.h"

namespace
{
constexpr size_t kBufferAlignment = 64;
constexpr size_t kGrowAlignment = 16;

uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
  return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

uint32_t LoadCounter(const uint32_t* counter)
{
  return __atomic_load_n(counter, __ATOMIC_ACQUIRE);
}

// The published counters wrap modulo 2^32; the distance between the two
// sides never exceeds the ring, so a signed 32-bit difference is exact.
uint32_t ClampToRing(uint32_t modularDistance, uint32_t size)
{
  // The distance is negative when this side has wrapped and the other has not published that far:
  // in a ring of 64, with the reader's base at 64 and 56 published, it is -8 and the limit becomes
  // 0.
  int32_t distance = static_cast<int32_t>(modularDistance);
  return static_cast<uint32_t>(std::clamp<int64_t>(distance, 0, size));
}

// Takes a waiting registration back (1 -> 0); true when this call did.
bool TakeWaitingFlag(int32_t* flag)
{
  return AtomicCompareExchange(flag, 0, 1);
}

uint64_t MonotonicNanoseconds()
{
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}
} // namespace

void CrossThreadStreamBuffer::Create(Mode mode, uint32_t size)
{
  Release();
  m_Mode = mode;
  if (size != 0)
    m_Buffer = static_cast<uint8_t*>(AllocateMemory(size, kBufferAlignment, kMemUtility, 0, __FILE__, __LINE__));
  m_Size = size;
  ResetPositions();
  __atomic_store_n(&m_PublishedRead.value, 0u, __ATOMIC_RELEASE);
  __atomic_store_n(&m_PublishedWrite.value, 0u, __ATOMIC_RELEASE);
  if (mode == kModeThreadedRing)
  {
    m_WriterSemaphore = new Semaphore();
    m_ReaderSemaphore = new Semaphore();
  }
}

// The caller keeps ownership and must keep the memory alive. All of it counts as already written,
// so reads within `size` never wait.
void CrossThreadStreamBuffer::CreateReadOnlyFromMemory(const void* data, uint32_t size)
{
  Release();
  m_Mode = kModeExternalMemory;
  m_Buffer = static_cast<uint8_t*>(const_cast<void*>(data));
  m_Size = size;
  m_PublishedRead.value = 0;
  m_PublishedWrite.value = size;
  m_Reader.position = 0;
  m_Reader.limit = size;
  m_Reader.base = 0;
  m_Writer.position = m_Writer.limit = m_Writer.base = 0;
}

void CrossThreadStreamBuffer::ResetPositions()
{
  m_Reader.position = m_Reader.limit = m_Reader.base = 0;
  m_Writer.position = m_Writer.base = 0;
  m_Writer.limit = m_Size;
}

void CrossThreadStreamBuffer::Reset()
{
  ResetPositions();
}

// Started at 0xFFFFFFC0, the counters wrap past 2^32 after 64 bytes.
void CrossThreadStreamBuffer::StartCountersAt(uint32_t position)
{
  ResetPositions();
  m_Reader.base = m_Writer.base = position;
  __atomic_store_n(&m_PublishedRead.value, position, __ATOMIC_RELEASE);
  __atomic_store_n(&m_PublishedWrite.value, position, __ATOMIC_RELEASE);
}

// Create calls this first, so on a buffer already in use the grow step, spin count and wait
// callbacks go back to their defaults. Neither side may still be waiting, because the semaphores
// are deleted.
void CrossThreadStreamBuffer::Release()
{
  if (m_Buffer == nullptr && m_WriterSemaphore == nullptr)
    return;
  if (m_Buffer != nullptr && m_Mode != kModeExternalMemory)
    FreeMemory(m_Buffer, kMemUtility);
  delete m_WriterSemaphore;
  delete m_ReaderSemaphore;
  m_Mode = kModeExternalMemory;
  m_Buffer = nullptr;
  m_Size = 0;
  m_GrowStep = kDefaultGrowStep;
  m_SpinCount = kDefaultSpinCount;
  m_WriterSemaphore = m_ReaderSemaphore = nullptr;
  m_WriterWaiting = m_ReaderWaiting = 0;
  m_ReaderWaitTime = m_WriterWaitTime = 0.0;
  m_PublishedRead.value = m_PublishedWrite.value = 0;
  m_Reader = SideState();
  m_Writer = SideState();
}

// For a growable buffer this is the number of bytes written, not the capacity.
uint32_t CrossThreadStreamBuffer::GetAllocatedSize() const
{
  return m_Mode == kModeGrowable ? m_Writer.position : m_Size;
}

void CrossThreadStreamBuffer::SetWaitCallbacks(WaitCallback reader, WaitCallback writer)
{
  m_Reader.wait = reader;
  m_Writer.wait = writer;
}

// Keeps a request in one piece by moving it to the start of the next lap. In a ring of 64, 16
// bytes at 56 would end at 72, so start becomes 0, end 16, and base grows by 64.
void CrossThreadStreamBuffer::WrapIfPastEnd(SideState& side, uint32_t& start, uint32_t& end) const
{
  if (end <= m_Size)
    return;
  // The tail after the old position is skipped by both sides alike.
  end -= start;
  start = 0;
  side.position = 0;
  side.base += m_Size;
}

uint32_t CrossThreadStreamBuffer::ComputeWriteLimit() const
{
  // With a ring of 64, a base of 64 and 32 published as read, the limit is 64 + 32 - 64 = 32:
  // offsets 0 to 31 are free.
  return ClampToRing(m_Size + LoadCounter(&m_PublishedRead.value) - m_Writer.base, m_Size);
}

uint32_t CrossThreadStreamBuffer::ComputeReadLimit() const
{
  return ClampToRing(LoadCounter(&m_PublishedWrite.value) - m_Reader.base, m_Size);
}

// Reserves room for the caller to fill; the reader learns of it at CommitWrite. Rounding the size
// up to 4 keeps positions multiples of 4.
void* CrossThreadStreamBuffer::GetWritePointer(uint32_t size, uint32_t alignment)
{
  uint32_t start = AlignUp(m_Writer.position, alignment);
  uint32_t end = start + AlignUp(size, 4);
  if (end > m_Writer.limit)
    MakeWriteRoom(start, end);
  m_Writer.position = end;
  return m_Buffer + start;
}

const void* CrossThreadStreamBuffer::GetReadPointer(uint32_t size, uint32_t alignment)
{
  uint32_t start = AlignUp(m_Reader.position, alignment);
  uint32_t end = start + AlignUp(size, 4);
  if (end > m_Reader.limit)
    WaitForReadData(start, end);
  m_Reader.position = end;
  return m_Buffer + start;
}

// The block may move, so pointers handed out earlier must not be used after a write that grows it.
void CrossThreadStreamBuffer::Grow(uint32_t bytes)
{
  m_Size += bytes;
  m_Buffer = static_cast<uint8_t*>(
    ReallocateMemory(m_Buffer, m_Size, kGrowAlignment, kMemUtility, 0, __FILE__, __LINE__));
  m_Writer.limit = m_Size;
}

void CrossThreadStreamBuffer::MakeWriteRoom(uint32_t& start, uint32_t& end)
{
  if (m_Mode == kModeGrowable)
  {
    // A growable buffer never wraps. The growth also covers an aligned
    // start beyond the old end.
    Grow(std::max({end - start, m_GrowStep, end - std::min(end, m_Size)}));
    return;
  }
  // The limit never exceeds m_Size, so a ring must be at least as large as its largest request.
  WrapIfPastEnd(m_Writer, start, end);
  uint32_t spins = 0;
  for (;;)
  {
    // Read before the limit is computed: a release that comes too late for the limit then differs
    // from `seen`, and SleepOn notices it.
    uint32_t seen = LoadCounter(&m_PublishedRead.value);
    m_Writer.limit = ComputeWriteLimit();
    if (end <= m_Writer.limit)
      return;
    if (spins++ < m_SpinCount)
    {
      CpuYield();
      continue;
    }
    SleepOn(m_WriterSemaphore, &m_WriterWaiting, m_ReaderSemaphore, &m_ReaderWaiting, &m_PublishedRead.value, seen,
            m_Writer.wait, m_WriterWaitTime);
    spins = 0;
  }
}

void CrossThreadStreamBuffer::WaitForReadData(uint32_t& start, uint32_t& end)
{
  WrapIfPastEnd(m_Reader, start, end);
  uint32_t spins = 0;
  for (;;)
  {
    uint32_t seen = LoadCounter(&m_PublishedWrite.value);
    m_Reader.limit = ComputeReadLimit();
    if (end <= m_Reader.limit)
      return;
    // While the poll keeps returning true, the reader checks again instead of going to sleep.
    if (m_Reader.poll != nullptr && m_Reader.poll())
    {
      spins = 0;
      continue;
    }
    if (spins++ < m_SpinCount)
    {
      CpuYield();
      continue;
    }
    SleepOn(m_ReaderSemaphore, &m_ReaderWaiting, m_WriterSemaphore, &m_WriterWaiting, &m_PublishedWrite.value, seen,
            m_Reader.wait, m_ReaderWaitTime);
    spins = 0;
  }
}

void CrossThreadStreamBuffer::SleepOn(Semaphore* own, int32_t* ownFlag, Semaphore* other, int32_t* otherFlag,
                                      uint32_t* watched, uint32_t seen, WaitCallback callback, double& waitTime)
{
  // Every registration is matched by exactly one signal: from the other
  // side when it publishes, or from ourselves when it already had.
  AtomicIncrement(ownFlag);
  // The flag must be up before the counter is read again. The publisher stores the counter first
  // and then looks at the flag, so at least one side notices the other and no wake-up is lost.
  MemoryBarrier();
  if (LoadCounter(watched) != seen && TakeWaitingFlag(ownFlag))
    own->Signal();
  // Never let both sides sleep at once.
  if (TakeWaitingFlag(otherFlag))
    other->Signal();
  if (callback != nullptr)
    callback(1);
  uint64_t before = MonotonicNanoseconds();
  // A wake-up does not prove there is room or data, since the other side also signals before its
  // own sleep; the callers check their limit again.
  own->WaitForSignal();
  waitTime += static_cast<float>(static_cast<double>(MonotonicNanoseconds() - before) * 1e-9);
  if (callback != nullptr)
    callback(0);
}

// The reserved bytes must be filled before this call. With no reader waiting the flag is 0 and the
// semaphore, null outside the threaded ring, is not touched.
void CrossThreadStreamBuffer::CommitWrite()
{
  MemoryBarrier();
  __atomic_store_n(&m_PublishedWrite.value, m_Writer.base + m_Writer.position, __ATOMIC_SEQ_CST);
  MemoryBarrier();
  if (TakeWaitingFlag(&m_ReaderWaiting))
    m_ReaderSemaphore->Signal();
}

// Pointers from GetReadPointer must not be used after this, as the writer may overwrite the bytes.
void CrossThreadStreamBuffer::ReleaseRead()
{
  MemoryBarrier();
  __atomic_store_n(&m_PublishedRead.value, m_Reader.base + m_Reader.position, __ATOMIC_SEQ_CST);
  MemoryBarrier();
  if (TakeWaitingFlag(&m_WriterWaiting))
    m_WriterSemaphore->Signal();
}

// Ten bytes in chunks of 8 with alignment 8 become the size, 8 bytes, a marker, 2 bytes padded to
// 8, and a marker. Committing each chunk lets the reader free room meanwhile, so data longer than
// the ring gets through. chunkSize must not be 0, or offset would never advance.
void CrossThreadStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment,
                                                 uint32_t chunkSize)
{
  WriteValue<uint32_t>(size);
  uint32_t chunkAlignment = std::max<uint32_t>(alignment, 4);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  for (uint32_t offset = 0; offset < size; offset += chunkSize)
  {
    uint32_t length = std::min(chunkSize, size - offset);
    // Positions are always multiples of 4, so the chunk alignment places
    // the chunk exactly as an alignment above 4 asks.
    void* chunk = GetWritePointer(AlignUp(length, chunkAlignment), chunkAlignment);
    std::memcpy(chunk, bytes + offset, length);
    WriteValue<uint32_t>(kStreamingChunkMarker);
    CommitWrite();
  }
  // For size 0 the loop does not run and this publishes the size word.
  CommitWrite();
}

// Size, alignment and chunkSize must equal the writer's. With a null destination the data is
// skipped but still consumed.
void CrossThreadStreamBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment,
                                                uint32_t chunkSize)
{
  ReadValue<uint32_t>(); // the size, which the caller already knows
  uint32_t chunkAlignment = std::max<uint32_t>(alignment, 4);
  uint8_t* bytes = static_cast<uint8_t*>(destination);
  for (uint32_t offset = 0; offset < size; offset += chunkSize)
  {
    uint32_t length = std::min(chunkSize, size - offset);
    const void* chunk = GetReadPointer(AlignUp(length, chunkAlignment), chunkAlignment);
    if (bytes != nullptr)
      std::memcpy(bytes + offset, chunk, length);
    ReadValue<uint32_t>(); // the chunk marker
    // Released per chunk because the writer may be waiting for this room to send the next one.
    ReleaseRead();
  }
}
