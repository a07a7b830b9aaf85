#pragma once
// The records the job scheduler passes around: job records, job groups and
// the fences that name one scheduling of a group.
//
// Versions: a group record's version only grows, also across reuse. A group
// scheduled at version v has the fence version F = v + 2; while the record's
// version is F - 2 its jobs are unclaimed, at F - 1 they are claimed, any
// other value means the fence is complete. Versions are compared modulo
// 2^32 so a record reused billions of times still answers correctly.
//
// Threading: every field that more than one thread touches is read and
// written with atomic operations (see JobScheduler.cpp).
#include <cstdint>

#include "Runtime/Foundation/Threads/AtomicContainers.h"

typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, uint32_t index);

struct JobGroup;

// One job. Laid out like an AtomicNode (next first) so it can sit on the
// ready stack and in the job pool.
struct alignas(16) JobInfo
{
  JobInfo* next; // the group's chain, or the stack it lies on
  void* function; // JobFunc, or JobForEachFunc for a for-each job
  void* userData;
  uint32_t index; // top bit set: for-each job with the index in the low 31 bits
  JobGroup* group;
};

constexpr uint32_t kJobForEachBit = 0x80000000u;
// Added to a group's pending count while a queue still references it.
constexpr uint32_t kJobQueueReference = 0x80000000u;

// {first unclaimed job, version}, changed only as one 128-bit value.
struct alignas(16) JobGroupState
{
  JobInfo* first;
  uint64_t version;
};

enum JobScheduleType : int32_t
{
  JobScheduleQueued = 0, // into the worker queue; a worker claims it
  JobScheduleDirect = 1, // claimed at once, jobs straight onto the ready stack
  JobScheduleNoDefaultDependency = 2, // flag: no default dependency
  JobScheduleMainThread = 4, // only the main thread runs it (one job)
};

// A group record holds its first job: a group of one job (the common case)
// is one record of two cache lines. The first line holds everything that
// each scheduling, claim and completion of such a group writes (the state,
// the count, the first job and the link through which a free record lies
// in the pool); the second holds what stays the same from one use of the
// record to the next in the usual case (no combine step, the default
// dependency) and is rewritten only when it changes, so a record reused by
// one thread after a worker ran it brings back one line, not two. Further
// jobs come from the job pool.
struct alignas(64) JobGroup
{
  JobGroupState state;
  uint32_t pending; // unfinished jobs, plus kJobQueueReference while queued
  int32_t scheduleType;
  JobInfo* last;
  JobInfo firstJob; // never in the job pool; its group field is set once
  JobFunc combine; // run once after the last job; may be null
  void* combineData;
  AtomicNode* node; // data[0] points back here; changes identity in queues
  JobGroup* dependency;
  uint64_t dependencyVersion; // a 32-bit fence version
  // Of this use's jobs, how many went onto the ready stack and how many of
  // those were taken off it to run: a thread waiting for the group looks
  // through the stack for its jobs only while some are left there. Written
  // only when jobs go onto the stack (a claimed group of one job, the usual
  // case, puts none there); reset when a later use finds them set.
  uint32_t stackJobs;
  uint32_t stackJobsTaken;
};

// One scheduling of a group; empty when group is null. While a fence list
// is open the group field carries the list's block instead.
struct JobFence
{
  JobGroup* group = nullptr;
  uint32_t version = 0;

  bool HasGroup() const { return group != nullptr; }
};
