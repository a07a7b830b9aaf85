#pragma once
// A fence list lets one JobFence stand for several for-each groups scheduled
// one after another: the fence completes when every listed group has.
//
// Use: BeginJobFenceList, any number of ScheduleJobForEachToFenceList, then
// EndJobFenceList. The fence must not be synced or cleared in between.
// Threading: a list belongs to the thread that fills it.
// Ownership: the list block is temporary job memory, freed by the job that
// waits for the listed groups.
#include <cstdint>

#include "Runtime/Foundation/Jobs/JobScheduler.h"

void BeginJobFenceList(JobFence& fence, uint32_t capacity);
// Schedules like ScheduleJobForEachDepends and adds the group to the list.
// A list already holding capacity groups waits for the new group at once,
// so the list's fence still covers it.
void ScheduleJobForEachToFenceList(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                                   const JobFence& dependsOn, JobFunc combine = nullptr, int32_t flags = 0);
void EndJobFenceList(JobFence& fence, int32_t flags = 0);
