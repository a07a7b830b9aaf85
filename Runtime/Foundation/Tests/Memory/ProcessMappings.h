#pragma once
// What the kernel says about this process's mappings, for tests of memory
// the allocators map themselves: the mapping (VMA) that holds an address,
// read from /proc/self/smaps.
#include <cstdint>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <string>

namespace processmappings
{
struct Mapping
{
  uintptr_t start = 0;
  uintptr_t end = 0;
  std::string flags; // the VmFlags line's two-letter flags, space-separated
  bool HasFlag(const char* flag) const { return (" " + flags + " ").find(std::string(" ") + flag + " ") != std::string::npos; }
};

// Whether the kernel has transparent huge pages at all (else it refuses
// the advice, and no mapping carries the `hg` flag).
inline bool KernelHasHugePages()
{
  return access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) == 0;
}

// The mapping holding `address`; start == end == 0 when none does.
inline Mapping MappingHolding(const void* address)
{
  const uintptr_t wanted = reinterpret_cast<uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  Mapping current;
  bool inside = false;
  while (std::getline(smaps, line))
  {
    uintptr_t start = 0;
    uintptr_t end = 0;
    char dash = 0;
    std::istringstream fields(line);
    if (line.rfind("VmFlags:", 0) == 0)
    {
      if (inside)
      {
        current.flags = line.substr(line.find_first_not_of(' ', 8));
        while (!current.flags.empty() && current.flags.back() == ' ')
          current.flags.pop_back();
        return current;
      }
    }
    else if (fields >> std::hex >> start >> dash >> end && dash == '-' && line.find(':') > line.find(' '))
    {
      inside = wanted >= start && wanted < end;
      current = Mapping{start, end, ""};
    }
  }
  return Mapping{};
}
} // namespace processmappings
