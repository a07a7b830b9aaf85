/*
 * Checks that geometry jobs fill vertex and index memory on worker threads, with locking,
 * unlocking, dependencies and chunk layout handled by the device. A test creates a fence, points a
 * GeometryJobData at the output inside its own job record, schedules, and waits on the fence or on
 * all jobs. The device writes the memory pointers and counts into that output, and the job
 * function gets the output's address and casts it back to the whole record. Job records therefore
 * begin with the output and must live until the wait returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Memory/Temp/StackAllocator.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace geometry_jobs_tests
{

// Records the locks and unlocks; buffers named "refuse" are never granted.
class LockingDevice : public TestGfxDevice
{
public:
  void* BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t size) override
  {
    // Counted before the refusal, so a refused attempt is a lock attempt too.
    ++vertexLocks;
    return buffer->name == "refuse" ? nullptr : TestGfxDevice::BeginVertexBufferWrite(buffer, offset, size);
  }
  // The unlocks are only recorded, not forwarded to the base class; the tests compare the byte
  // counts.
  void EndVertexBufferWrite(VertexBuffer*, size_t bytes) override { vertexUnlocks.push_back(bytes); }
  void EndIndexBufferWrite(IndexBuffer*, size_t bytes) override { indexUnlocks.push_back(bytes); }

  std::vector<size_t> vertexUnlocks, indexUnlocks;
  int vertexLocks = 0;
};

// The caller's job record begins with the output the job receives. In the
// buffer form (stride 0) the output's counts are byte sizes.
struct FillJob
{
  // Must stay the first member: Fill receives this member's address and casts it to FillJob.
  GeometryJobOutput output;
  // Also tells Fill how to read the counts: non-zero means vertices and indices, as in the
  // dynamic-buffer form.
  int32_t stride = 0;
  uint8_t value = 0;
  // The flags are atomic because WaitUntilRan polls on the test thread while a worker writes them.
  std::atomic<bool> ran{false};
  std::atomic<bool> onMainThread{false};
  std::atomic<bool> sawNull{false};
};

void Fill(void* data)
{
  FillJob& job = *static_cast<FillJob*>(data);
  job.onMainThread = Thread::CurrentThreadIsMainThread();
  if (job.output.vertices != nullptr)
    std::memset(job.output.vertices, job.value, job.stride != 0 ? size_t(job.stride) * job.output.vertexCount
                                                                 : job.output.vertexCount);
  else
    job.sawNull = true;
  // In the buffer form the count is in bytes, so 8 bytes hold 4 indices of 16 bits.
  const uint32_t indexCount = job.stride != 0 ? job.output.indexCount : job.output.indexCount / 2;
  if (job.output.indices != nullptr)
    for (uint32_t i = 0; i < indexCount; ++i)
      static_cast<uint16_t*>(job.output.indices)[i] = static_cast<uint16_t>(job.value);
  // Set last, so that a thread that sees it also sees the filled memory and the other flags.
  job.ran = true;
}

// Polls instead of waiting on the fence, because that wait would unlock the buffers and the test
// wants to look at them while they are still locked. The deadline turns a job that never runs into
// a failure instead of a hang.
bool WaitUntilRan(const FillJob& job)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!job.ran && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  return job.ran;
}

class GeometryJobsTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // A scheduler that already exists is reused.
    if (!IsJobSchedulerCreated())
      CreateJobScheduler(2);
  }
  static void TearDownTestSuite() { DestroyJobScheduler(); }

  TestVertexBuffer* Buffer(size_t bytes, const char* name = "")
  {
    auto* buffer = static_cast<TestVertexBuffer*>(device.CreateVertexBuffer());
    // Null data with a size gives the buffer its storage without supplying contents; the tests
    // expect the bytes to read as zero until a job writes them.
    device.UpdateVertexBuffer(buffer, 0, 0, bytes, nullptr, 0);
    buffer->name = name;
    return buffer;
  }

  // Each test gets a fresh fixture, so the recorded locks and unlocks start out empty.
  LockingDevice device;
};

TEST_F(GeometryJobsTest, JobsWriteLockedBuffersOnWorkerThreadsAndTheWaitUnlocks)
{
  TestVertexBuffer* vertices = Buffer(64);
  auto* indices = static_cast<TestIndexBuffer*>(device.CreateIndexBuffer());
  device.UpdateIndexBuffer(indices, 0, 0, 16, nullptr, 0);
  FillJob job;
  job.value = 0x5A;
  GeometryJobData data;
  data.fence = device.CreateGeometryJobFence();
  data.output = &job.output;
  data.vertexBuffer = vertices;
  data.vertexOffset = 16;
  // Offset 16 and size 32 lock bytes 16 to 47 of the 64, leaving an untouched border on both sides
  // to catch stray writes.
  data.vertexSize = 32;
  data.indexBuffer = indices;
  data.indexOffset = 4;
  data.indexSize = 8;
  device.ScheduleGeometryJobs(&Fill, &data, 1);
  ASSERT_TRUE(WaitUntilRan(job));
  EXPECT_FALSE(job.onMainThread);
  // With no stride given, the device passes the locked sizes in bytes as the counts.
  EXPECT_EQ(job.output.vertexCount, 32u);
  EXPECT_EQ(job.output.indexCount, 8u);
  EXPECT_TRUE(device.vertexUnlocks.empty()) << "locked until the wait";

  device.WaitForGeometryJob(data.fence);
  EXPECT_EQ(device.vertexUnlocks, std::vector<size_t>{32});
  EXPECT_EQ(device.indexUnlocks, std::vector<size_t>{8});
  // Only the locked range was written.
  std::vector<uint8_t> expected(64, 0);
  std::fill(expected.begin() + 16, expected.begin() + 48, 0x5A);
  EXPECT_EQ(vertices->contents, expected);

  // Waiting again does nothing.
  device.WaitForGeometryJob(data.fence);
  EXPECT_EQ(device.vertexUnlocks.size(), 1u);
}

// A job written in parts locks its buffer once; every part writes its own
// range on the workers after the dependency, and the finish runs once, after all.
TEST_F(GeometryJobsTest, AJobInPiecesLocksOnceAndFinishesAfterAll)
{
  constexpr uint32_t kParts = 8, kPartBytes = 16;
  struct PiecesJob
  {
    GeometryJobOutput output;
    std::atomic<bool> dependencyDone{false};
    std::atomic<uint32_t> partsRun{0}, partsBeforeDependency{0};
    std::atomic<int> finishes{0};
    uint32_t partsSeenByFinish = 0;
  } job;
  JobFence before;
  ScheduleJob(before, [](void* data) {
    // The delay gives the parts time to start too early if the dependency were ignored; without it
    // the test could pass by luck.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    static_cast<PiecesJob*>(data)->dependencyDone = true;
  }, &job);
  TestVertexBuffer* vertices = Buffer(kParts * kPartBytes);
  GeometryJobData data;
  data.fence = device.CreateGeometryJobFence();
  data.output = &job.output;
  data.dependency = before;
  data.vertexBuffer = vertices;
  data.vertexSize = int32_t(kParts * kPartBytes);
  device.ScheduleGeometryJobParts(
    [](void* output, uint32_t part) {
      auto& record = *static_cast<PiecesJob*>(output);
      if (!record.dependencyDone)
        ++record.partsBeforeDependency;
      // Each part computes its own range from its number, so parts need no lock between them. Part
      // 3 fills bytes 48 to 63 with the value 4.
      std::memset(static_cast<uint8_t*>(record.output.vertices) + part * kPartBytes, int(part + 1), kPartBytes);
      ++record.partsRun;
    },
    [](void* output) {
      auto& record = *static_cast<PiecesJob*>(output);
      // A plain integer is enough here: the finish writes it once, and the test reads it only
      // after waiting on the fence.
      record.partsSeenByFinish = record.partsRun;
      ++record.finishes;
    },
    data, kParts);
  device.WaitForGeometryJob(data.fence);
  EXPECT_EQ(device.vertexLocks, 1);
  EXPECT_EQ(device.vertexUnlocks, std::vector<size_t>{kParts * kPartBytes});
  EXPECT_EQ(job.partsBeforeDependency, 0u);
  EXPECT_EQ(job.finishes, 1);
  EXPECT_EQ(job.partsSeenByFinish, kParts);
  std::vector<uint8_t> expected;
  for (uint32_t part = 0; part < kParts; ++part)
    expected.insert(expected.end(), kPartBytes, uint8_t(part + 1));
  EXPECT_EQ(vertices->contents, expected);
  // The geometry wait covers the geometry job's fence; this one was scheduled separately and is
  // synced on its own before the job record leaves scope.
  SyncJobFence(before);
}

// A job with a dependency fence starts only after that job has finished.
TEST_F(GeometryJobsTest, JobWaitsForItsDependency)
{
  struct Before
  {
    std::atomic<bool> done{false};
  } before;
  JobFence beforeFence;
  ScheduleJob(beforeFence, [](void* data) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    static_cast<Before*>(data)->done = true;
  }, &before);
  struct AfterJob
  {
    // First member again, because the job function casts the output's address to AfterJob.
    GeometryJobOutput output;
    Before* before = nullptr;
    bool sawDone = false;
  } after;
  after.before = &before;
  GeometryJobData data;
  data.fence = device.CreateGeometryJobFence();
  data.output = &after.output;
  data.dependency = beforeFence;
  device.ScheduleGeometryJobs([](void* output) {
    auto& job = *static_cast<AfterJob*>(output);
    // The result is stored and checked on the test thread after the wait.
    job.sawDone = job.before->done;
  }, &data, 1);
  device.WaitForGeometryJob(data.fence);
  EXPECT_TRUE(after.sawDone);
  SyncJobFence(beforeFence);
}

TEST_F(GeometryJobsTest, RefusedLockHandsTheJobNull)
{
  FillJob job;
  GeometryJobData data;
  data.fence = device.CreateGeometryJobFence();
  data.output = &job.output;
  data.vertexBuffer = Buffer(16, "refuse");
  data.vertexSize = 16;
  device.ScheduleGeometryJobs(&Fill, &data, 1);
  device.WaitForAllGeometryJobs();
  // A refused lock does not cancel the job: it still runs and has to cope with null vertices
  // itself.
  EXPECT_TRUE(job.ran);
  EXPECT_TRUE(job.sawNull);
  EXPECT_TRUE(device.vertexUnlocks.empty()) << "nothing was locked";
  // A handle kept from before the wait must not equal a newly created one, or it could be mistaken
  // for a live fence.
  EXPECT_FALSE(device.CreateGeometryJobFence() == data.fence) << "all fences were freed and the version moved on";
}

TEST_F(GeometryJobsTest, JobWithoutLiveFenceIsNotRun)
{
  ConsoleCapture capture;
  FillJob job;
  job.output.vertices = &job; // a stale pointer the refusal must clear
  GeometryJobData data;
  // This value did not come from CreateGeometryJobFence, so the device has no fence to match it.
  data.fence = 0x00ABCDEFu;
  data.output = &job.output;
  device.ScheduleGeometryJobs(&Fill, &data, 1);
  // Waiting first makes the check below meaningful: the job was refused, not merely late.
  device.WaitForAllGeometryJobs();
  EXPECT_FALSE(job.ran);
  EXPECT_EQ(job.output.vertices, nullptr);
  EXPECT_NE(capture.Text().find("has no live fence"), std::string::npos);
}

// Dynamic-buffer jobs share one chunk; each block starts at a multiple of its
// own stride. The chunk is sized in the order the blocks are placed in, so
// the padding cannot make the placed blocks outgrow it.
TEST_F(GeometryJobsTest, DynamicBufferJobsShareOneChunk)
{
  struct Job
  {
    int32_t stride, vertices, indices;
    uint32_t sortKey; // what the caller left in the output's vertex count
    uint32_t expectedOffset;
  };
  struct Row
  {
    const char* name;
    std::vector<Job> jobs;
    // In the first row 3 vertices of 12 bytes end at 36, the next multiple of 16 is 48, and 48
    // more bytes make 96. In the second, the lower sort key puts the 12-byte block first; it ends
    // at 24, the 20-byte block starts at 40 and ends at 60.
    uint32_t chunkBytes;
  } rows[] = {
      {"strides 12 and 16, 3 vertices each", {{12, 3, 3, 0, 0}, {16, 3, 6, 0, 48}}, 96},
      // Sized in the given order this would ask for 3 vertices of 12 bytes
      // while the sorted blocks end at byte 60.
      {"a large stride first, sorted behind", {{20, 1, 0, 0, 40}, {12, 2, 3, 9, 0}}, 60},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    LockingDevice local;
    std::vector<FillJob> jobs(row.jobs.size());
    std::vector<GeometryJobData> data(row.jobs.size());
    for (size_t i = 0; i < row.jobs.size(); ++i)
    {
      jobs[i].stride = row.jobs[i].stride;
      jobs[i].value = uint8_t(0x10 + i);
      // On entry the output's vertex count is a sort key, and lower keys are placed first.
      // Scheduling then overwrites it with the real count, which is checked below.
      jobs[i].output.vertexCount = row.jobs[i].sortKey;
      data[i].fence = local.CreateGeometryJobFence();
      data[i].output = &jobs[i].output;
      data[i].vertexStride = row.jobs[i].stride;
      data[i].vertexCount = row.jobs[i].vertices;
      data[i].indexCount = row.jobs[i].indices;
    }
    DynamicVBOChunk chunk;
    local.ScheduleDynamicVBOGeometryJobs(&Fill, data.data(), int(data.size()), kPrimitiveTriangles, &chunk);
    local.WaitForAllGeometryJobs();
    const DynamicVBOChunkRecord* record = GetDynamicVBOChunkRecord(chunk.record);
    ASSERT_NE(record, nullptr);
    // The record counts in vertices of its own stride, so the product is the chunk's size in
    // bytes.
    EXPECT_EQ(record->vertexCount * uint32_t(record->stride), row.chunkBytes);
    uint32_t indexAt = 0;
    for (size_t i = 0; i < row.jobs.size(); ++i)
    {
      EXPECT_EQ(static_cast<uint8_t*>(jobs[i].output.vertices) - static_cast<uint8_t*>(chunk.vertices),
                row.jobs[i].expectedOffset);
      EXPECT_EQ(jobs[i].output.vertexCount, uint32_t(row.jobs[i].vertices));
      if (row.jobs[i].indices == 0)
      {
        EXPECT_EQ(jobs[i].output.indices, nullptr);
      }
    }
    // Index blocks follow each other in placement order.
    for (const GeometryJobData& job : data)
    {
      if (job.indexCount == 0)
        continue;
      // Offsets here are in indices, not bytes. In the first row the blocks of 3 and 6 start at 0
      // and 3, and the total is 9.
      EXPECT_EQ(static_cast<uint16_t*>(job.output->indices) - static_cast<uint16_t*>(chunk.indices), indexAt);
      indexAt += job.indexCount;
    }
    EXPECT_EQ(record->indexCount, indexAt) << "released with the totals";
  }
}

// Up to 124 dynamic-buffer jobs keep their job list on the stack; from 125
// on it comes from the scheduling thread's temporary allocator.
TEST_F(GeometryJobsTest, ManyDynamicBufferJobsTakeTemporaryMemory)
{
  struct Probe
  {
    int jobs;
    size_t peakBefore = 0, peakAfter = 0;
  };
  // Runs on a new thread because a peak only ever rises: a high mark left by earlier work on a
  // shared thread could hide the allocation being looked for.
  auto run = [](void* data) -> void* {
    Probe& probe = *static_cast<Probe*>(data);
    TestGfxDevice local;
    std::vector<FillJob> jobs(probe.jobs);
    std::vector<GeometryJobData> records(probe.jobs);
    for (int i = 0; i < probe.jobs; ++i)
    {
      jobs[i].stride = 4;
      records[i].fence = local.CreateGeometryJobFence();
      records[i].output = &jobs[i].output;
      records[i].vertexStride = 4;
      records[i].vertexCount = 1;
    }
    StackAllocator* stack = ThreadStackAllocatorSlot();
    probe.peakBefore = stack->GetPeakAllocatedMemorySize();
    DynamicVBOChunk chunk;
    local.ScheduleDynamicVBOGeometryJobs(&Fill, records.data(), probe.jobs, kPrimitivePoints, &chunk);
    // Read before the wait, so that only memory taken while scheduling is counted.
    probe.peakAfter = stack->GetPeakAllocatedMemorySize();
    local.WaitForAllGeometryJobs();
    return nullptr;
  };
  for (int count : {124, 125})
  {
    Probe probe{count};
    Thread thread;
    thread.Run(run, &probe);
    // The probe is on this stack and filled by the other thread, so the thread must have ended
    // before the results are read or the probe goes away.
    thread.WaitForExit(false);
    if (count <= GeometryJobTable::kMaxStackJobs)
      EXPECT_EQ(probe.peakAfter, probe.peakBefore) << count << " jobs";
    else
      EXPECT_GE(probe.peakAfter, probe.peakBefore + 16 * size_t(count)) << count << " jobs";
  }
}

// A device that goes away finishes its jobs first.
TEST_F(GeometryJobsTest, DestroyedDeviceWaitsForItsJobs)
{
  // The job and the chunk are declared outside the block because the worker writes to the job
  // until the device's destructor has finished waiting.
  FillJob job;
  DynamicVBOChunk chunk;
  {
    LockingDevice local;
    // Declared after the device and so destroyed before it; the destructor has to finish the job
    // without this record.
    GeometryJobData data;
    data.fence = local.CreateGeometryJobFence();
    data.output = &job.output;
    data.vertexStride = 8;
    data.vertexCount = 2;
    job.stride = 8;
    local.ScheduleDynamicVBOGeometryJobs(&Fill, &data, 1, kPrimitivePoints, &chunk);
  }
  // No wait was called explicitly, so the flag is set only if the destructor waited or the job
  // happened to finish sooner.
  EXPECT_TRUE(job.ran);
}

} // namespace geometry_jobs_tests
