/*
 * Logs how far the kit's command counts grew in each GI step, by subtracting a kept copy of the
 * previous counts from the current ones.
 */
#include "Runtime/Lighting/GI/GICommandReport.h"

#include "Kits/GI/UpdateManager.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Logging/Log.h"

std::string DescribeGICommandsSince(const GICommandCounts& before, const GICommandCounts& now)
{
  std::string text;
  for (const auto& [name, count] : now)
  {
    const auto earlier = before.find(name);
    // A new name counts from 0: {a: 3} to {a: 5, b: 1} gives "a 2, b 1". Counts must not shrink,
    // as the subtraction is unsigned.
    const uint64_t added = count - (earlier == before.end() ? 0 : earlier->second);
    if (added == 0)
      continue;
    if (!text.empty())
      text += ", ";
    text += name + " " + std::to_string(added);
  }
  return text.empty() ? "none" : text;
}

GICommandReport::GICommandReport() : m_Enabled(HasCommandLineSwitch("log-gi-commands")) {}

void GICommandReport::ReportStep(const kgi::UpdateManager& kit)
{
  if (!m_Enabled)
    return;
  const GICommandCounts& now = kit.GetCommandCounts();
  LogString(FormatString("GI step %llu commands: %s", static_cast<unsigned long long>(++m_Step),
                         DescribeGICommandsSince(m_Last, now).c_str()));
  m_Last = now;
}
