/*
 * Checks the text that tells how command counts grew between two snapshots, first on hand-made
 * count tables and then through a report that remembers the counts of a live update manager from
 * one step to the next.
 */
#include <gtest/gtest.h>

#include "Kits/GI/UpdateManager.h"
#include "Runtime/Lighting/GI/GICommandReport.h"
#include "Runtime/Lighting/Tests/GI/GITestSupport.h"

namespace
{
TEST(GICommandReport, DescribesOnlyWhatGrewSinceBefore)
{
  // In the last case MarkAllDirtyCommand goes from 1 to 3 and is printed as 2, while
  // UpdateEnvironmentCommand stays at 1 and is left out. When no count grew, the text is "none"
  // and not an empty string.
  const struct
  {
    GICommandCounts before, now;
    const char* expected;
  } cases[] = {
      {{}, {}, "none"},
      {{{"MarkAllDirtyCommand", 2}}, {{"MarkAllDirtyCommand", 2}}, "none"},
      {{}, {{"MarkAllDirtyCommand", 1}, {"UpdateEnvironmentCommand", 1}},
       "MarkAllDirtyCommand 1, UpdateEnvironmentCommand 1"},
      {{{"MarkAllDirtyCommand", 1}, {"UpdateEnvironmentCommand", 1}},
       {{"MarkAllDirtyCommand", 3}, {"UpdateEnvironmentCommand", 1}}, "MarkAllDirtyCommand 2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DescribeGICommandsSince(c.before, c.now), c.expected);
}

using GICommandReportTest = GITest;

TEST_F(GICommandReportTest, LogsOneLinePerStepWithTheCommandsSinceTheLastAndNothingWhenOff)
{
  kgi::UpdateManager kit{kgi::UpdateManagerProperties{}};
  GICommandReport off(false), report(true);
  kit.MarkAllDirty();
  report.ReportStep(kit);
  off.ReportStep(kit);
  report.ReportStep(kit);
  kit.SetAllUpdateCounters(-1);
  // The reset drops the remembered counts but not the step number, so the next line is step 3 and
  // lists MarkAllDirtyCommand 1 a second time.
  report.Reset();
  report.ReportStep(kit);
  const std::vector<std::string> expected = {
      "GI step 1 commands: MarkAllDirtyCommand 1", "GI step 2 commands: none",
      "GI step 3 commands: MarkAllDirtyCommand 1, SetUpdateCountersCommand 1"};
  EXPECT_EQ(Logged(), expected) << "after a reset the kit counts from zero again";
}
} // namespace
