#pragma once
// What the GI manager asked of the kit, one log line per GI step, for runs
// started with the engine switch "-log-gi-commands" (player checks read it):
//   GI step <n> commands: <name> <count>, <name> <count>
// with the commands queued since the previous step, by name in the kit's
// order, or "GI step <n> commands: none". Steps count from 1 per manager.
//
// Threading: main thread (the kit's counts are the host thread's).
// Ownership: keeps a copy of the kit's counts at the last step.
#include <cstdint>
#include <map>
#include <string>

namespace kgi
{
class UpdateManager;
}

using GICommandCounts = std::map<std::string, uint64_t>;

// "<name> <count>, ..." for the names whose count grew from `before` to
// `now`; "none" when nothing did.
std::string DescribeGICommandsSince(const GICommandCounts& before, const GICommandCounts& now);

class GICommandReport
{
public:
  // Reads the switch.
  GICommandReport();
  explicit GICommandReport(bool enabled) : m_Enabled(enabled) {}

  // Logs this step's line (nothing when reporting is off).
  void ReportStep(const kgi::UpdateManager& kit);
  // The kit was replaced: the next step counts from zero.
  void Reset() { m_Last.clear(); }
  bool IsEnabled() const { return m_Enabled; }

private:
  bool m_Enabled;
  uint64_t m_Step = 0;
  GICommandCounts m_Last;
};
