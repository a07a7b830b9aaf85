/*
 * Holds one process-wide set of limits without a lock, and words the payload error from the limit
 * in force at the call.
 */
#include "Runtime/Archives/ArchiveLimits.h"

#include <cstdio>

namespace
{
    StreamedArchiveLimits g_Limits;
}

const StreamedArchiveLimits& GetStreamedArchiveLimits()
{
    return g_Limits;
}

void SetStreamedArchiveLimits(const StreamedArchiveLimits& limits)
{
    g_Limits = limits;
}

std::string PayloadLimitText(uint64_t size)
{
    // Two 20-digit numbers still fit, so the text is not cut.
    char text[160];
    std::snprintf(text, sizeof text, "Invalid Kyvex Web File (Payload of %llu bytes exceeds the limit of %llu).",
                  static_cast<unsigned long long>(size), static_cast<unsigned long long>(g_Limits.maxPayloadSize));
    return text;
}
