#pragma once
// A string shared between owners on several threads (the cloud uploader
// hands one to each queued request): the text and a reference count. The
// record is allocated under `label`; the last ReleaseSharedString frees it.
//
// Threading: NewSharedString and RetainSharedString/ReleaseSharedString
// may run on any threads for the same record.
#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Foundation/Memory/MemoryLabels.h"

struct SharedStringRecord
{
    std::string text;
    std::atomic<int32_t> references{1};
    MemLabelIdentifier label;
};

// A record holding `text`, with one reference (the caller's).
SharedStringRecord* NewSharedString(std::string text, MemLabelIdentifier label);
void RetainSharedString(SharedStringRecord& record);
// Drops one reference; the last one destroys the text and frees the record.
void ReleaseSharedString(SharedStringRecord* record);
