#pragma once
// Test helper: how far the process's resident memory rose above where it
// stood when the measurement began, for tests that show a hostile input is
// refused without first allocating what it declares.
//   PeakMemoryGrowth growth;  ...;  EXPECT_LT(growth.Bytes(), 64 << 20);
// Linux only: the kernel's peak is reset through /proc/self/clear_refs;
// Supported() is false where that is not allowed.
// Threading: the whole process is measured, every thread included.
#include <cstdint>
#include <fstream>
#include <string>

class PeakMemoryGrowth
{
public:
  PeakMemoryGrowth()
  {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    reset.close();
    m_Supported = bool(reset);
    m_Start = ReadStatusKilobytes("VmRSS:");
  }

  bool Supported() const { return m_Supported; }
  uint64_t Bytes() const
  {
    const uint64_t peak = ReadStatusKilobytes("VmHWM:");
    return peak > m_Start ? (peak - m_Start) * 1024 : 0;
  }

private:
  static uint64_t ReadStatusKilobytes(const std::string& field)
  {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.compare(0, field.size(), field) == 0)
        return std::stoull(line.substr(field.size()));
    return 0;
  }

  bool m_Supported = false;
  uint64_t m_Start = 0;
};
