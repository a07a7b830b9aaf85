/*
 * Answers questions about the host through system calls, with a fallback value where a query can
 * fail, and keeps a file's backup mark in an extended attribute.
 */
#include "Kits/HostOS/Core/SystemInfo.h"

#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "Kits/HostOS/Device/Device.h"

namespace hostos {
namespace {
constexpr const char* kBackupAttribute = "user.com.apple.MobileBackup";
}

std::string architectureName() {
  utsname name{};
  return ::uname(&name) == 0 ? name.machine : "unknown";
}

std::string machineModel() {
  // A current device decides the model; without one the machine's architecture stands in.
  if (Device* device = Device::currentOrNull()) return device->model();
  return architectureName();
}

int processorCount() {
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 1;
}

uint64_t physicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
  // Returns 0 when either value is unavailable.
  return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

uint64_t absoluteTime() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// A ratio of 1 to 1 fits `absoluteTime`, which already counts nanoseconds.
Timebase timebase() { return Timebase{1, 1}; }

bool setExcludedFromBackup(const std::string& path, bool excluded, std::string& error) {
  const unsigned char one = 1;
  const int result = excluded ? ::setxattr(path.c_str(), kBackupAttribute, &one, 1, 0)
                              : ::removexattr(path.c_str(), kBackupAttribute);
  // Removing a mark that was never set fails with ENODATA, which counts as success because the
  // file ends up unmarked.
  if (result == 0 || (!excluded && errno == ENODATA)) return true;
  error = "cannot " + std::string(excluded ? "set" : "remove") + " the backup mark of '" + path +
          "': " + std::strerror(errno);
  return false;
}

bool isExcludedFromBackup(const std::string& path) {
  unsigned char value = 0;
  // Only a one-byte value of 1 counts; a missing attribute, a longer value or an unreadable file
  // gives false.
  return ::getxattr(path.c_str(), kBackupAttribute, &value, 1) == 1 && value == 1;
}

}  // namespace hostos
