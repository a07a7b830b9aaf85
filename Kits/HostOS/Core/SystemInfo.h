#pragma once
// Facts about the machine the host asks the kernel for: the model name (the
// device profile's, else the kernel's machine name), the architecture, the
// processor count, the physical memory, a monotonic tick clock, and the
// "do not back up" mark on files. Thread-safe.
#include <cstdint>
#include <string>

namespace hostos {

// The device model ("iPhone7,2"), or the kernel's machine name when no device has booted.
std::string machineModel();
// The kernel's machine name ("x86_64").
std::string architectureName();
int processorCount();             // >= 1
uint64_t physicalMemoryBytes();   // 0 when unknown

// Ticks of a monotonic clock, and the ratio that turns ticks into nanoseconds
// (ticks * numer / denom).
uint64_t absoluteTime();
struct Timebase {
  uint32_t numer = 1, denom = 1;
};
Timebase timebase();

// Marks a file or folder as excluded from backups (an extended attribute),
// or clears the mark. False with a message when the file system refuses.
bool setExcludedFromBackup(const std::string& path, bool excluded, std::string& error);
bool isExcludedFromBackup(const std::string& path);

}  // namespace hostos
