#pragma once
// Carries a stream of bytes from exactly one writing thread to exactly one
// reading thread without locks. Each side keeps its own position and
// publishes its progress through one 32-bit counter (total bytes over all
// laps, wrapping modulo 2^32); a side that runs out of room or data spins,
// then sleeps on its own semaphore until the other side publishes.
//
// Items are written in place at aligned offsets and never straddle the end
// of the ring: an item that would is placed at offset 0 by both sides. Data
// larger than half the ring goes through WriteStreamingData in chunks.
//
// Modes: threaded ring (owned memory, two semaphores), external memory
// (read-only wrap of bytes the caller owns; the default), growable (owned
// memory that grows on demand; single-threaded recording and replay).
//
// Threading: in a ring the writer touches only the writer state and the
// published write position, the reader only the reader state and the
// published read position. The owner stops the reader before Release.
#include <cstddef>
#include <cstdint>
#include <cstring>

class Semaphore;

class CrossThreadStreamBuffer
{
public:
  enum Mode : int32_t
  {
    kModeThreadedRing = 0,
    kModeExternalMemory = 1,
    kModeGrowable = 2,
  };

  typedef void (*WaitCallback)(int sleeping); // 1 before a side sleeps, 0 after it woke
  typedef bool (*PollCallback)(); // true restarts the reader's spin count

  static constexpr uint32_t kDefaultGrowStep = 8192; // bytes
  static constexpr uint32_t kDefaultSpinCount = 10000; // re-checks before sleeping
  static constexpr uint32_t kStreamingChunkMarker = 1234;

  CrossThreadStreamBuffer() = default;
  CrossThreadStreamBuffer(Mode mode, uint32_t size) { Create(mode, size); }
  ~CrossThreadStreamBuffer() { Release(); }
  CrossThreadStreamBuffer(const CrossThreadStreamBuffer&) = delete;
  CrossThreadStreamBuffer& operator=(const CrossThreadStreamBuffer&) = delete;

  void Create(Mode mode, uint32_t size);
  void CreateReadOnlyFromMemory(const void* data, uint32_t size);
  // Restarts a growable recording: positions, limits and bases cleared.
  void Reset();
  void Release();

  // Starts both sides' stream counters at `position`, as if that many bytes
  // had already passed (long-running streams wrap the 32-bit counters).
  void StartCountersAt(uint32_t position);

  Mode GetMode() const { return m_Mode; }
  uint8_t* GetBuffer() const { return m_Buffer; }
  // The bytes recorded so far in a growable buffer, else the buffer size.
  uint32_t GetAllocatedSize() const;
  uint32_t GetBufferSize() const { return m_Size; }
  uint32_t GetMaxNonStreamingSize() const { return m_Size / 2; }
  void SetGrowStep(uint32_t bytes) { m_GrowStep = bytes; }
  void SetSpinCount(uint32_t count) { m_SpinCount = count; }
  void SetWaitCallbacks(WaitCallback reader, WaitCallback writer);
  void SetReaderPollCallback(PollCallback poll) { m_Reader.poll = poll; }
  double GetReaderWaitTime() const { return m_ReaderWaitTime; } // seconds asleep
  double GetWriterWaitTime() const { return m_WriterWaitTime; }
  // Restarts the reader's wait-time sum (per-frame statistics); reader side.
  void ResetReaderWaitTime() { m_ReaderWaitTime = 0.0; }
  // The same for the writer's sum; writer side.
  void ResetWriterWaitTime() { m_WriterWaitTime = 0.0; }

  // Writer side. Reserves size bytes (padded to 4) at the given alignment
  // and answers where to write them; invisible to the reader until
  // CommitWrite.
  void* GetWritePointer(uint32_t size, uint32_t alignment);
  template <class T>
  void WriteValue(const T& value)
  {
    std::memcpy(GetWritePointer(sizeof(T), alignof(T)), &value, sizeof(T));
  }
  void CommitWrite();
  void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

  // Reader side, the mirror image: waits until the bytes are committed. The
  // space stays reserved until ReleaseRead.
  const void* GetReadPointer(uint32_t size, uint32_t alignment);
  template <class T>
  T ReadValue()
  {
    T value;
    std::memcpy(&value, GetReadPointer(sizeof(T), alignof(T)), sizeof(T));
    return value;
  }
  void ReleaseRead();
  // destination may be null to skip the block.
  void ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

  // Absolute stream positions (modulo 2^32), for tests and statistics.
  uint32_t GetWriteStreamPosition() const { return m_Writer.base + m_Writer.position; }
  uint32_t GetReadStreamPosition() const { return m_Reader.base + m_Reader.position; }

private:
  // One side's private position, on its own cache line.
  struct alignas(64) SideState
  {
    uint32_t position = 0; // offset in the buffer
    uint32_t limit = 0; // offset up to which data (reader) or room (writer) is known
    uint32_t base = 0; // bytes of all completed laps, modulo 2^32
    WaitCallback wait = nullptr;
    PollCallback poll = nullptr; // reader only
  };
  struct alignas(64) PublishedCounter
  {
    uint32_t value = 0; // bytes released (reader) or committed (writer), modulo 2^32
  };

  // Places an item [start, end) for one side, wrapping it to offset 0 when
  // it would pass the end of the buffer.
  void WrapIfPastEnd(SideState& side, uint32_t& start, uint32_t& end) const;
  uint32_t ComputeWriteLimit() const;
  uint32_t ComputeReadLimit() const;
  void MakeWriteRoom(uint32_t& start, uint32_t& end);
  void WaitForReadData(uint32_t& start, uint32_t& end);
  void Grow(uint32_t bytes);
  void SleepOn(Semaphore* own, int32_t* ownFlag, Semaphore* other, int32_t* otherFlag, uint32_t* watched,
               uint32_t seen, WaitCallback callback, double& waitTime);
  void ResetPositions();

  Mode m_Mode = kModeExternalMemory;
  uint8_t* m_Buffer = nullptr;
  uint32_t m_Size = 0; // bytes
  uint32_t m_GrowStep = kDefaultGrowStep; // bytes, the least growth of a growable buffer
  uint32_t m_SpinCount = kDefaultSpinCount;
  Semaphore* m_WriterSemaphore = nullptr;
  Semaphore* m_ReaderSemaphore = nullptr;
  int32_t m_WriterWaiting = 0; // atomic: 1 while the writer is registered as sleeping
  int32_t m_ReaderWaiting = 0;
  double m_ReaderWaitTime = 0.0; // seconds
  double m_WriterWaitTime = 0.0;
  PublishedCounter m_PublishedRead;
  PublishedCounter m_PublishedWrite;
  SideState m_Reader;
  SideState m_Writer;
};
