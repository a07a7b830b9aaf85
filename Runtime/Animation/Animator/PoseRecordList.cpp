#include "Runtime/Animation/Animator/PoseRecordList.h"

#include <algorithm>

#include "Runtime/Player/Transform/Transform.h"

static_assert(sizeof(TransformPose) == 32, "PoseRecordList's distances count 32-byte records");
static_assert(2 * PoseRecordList::kNearEntries <= 256, "a near list's distances fit a byte");

namespace
{
// Records from `low` up to `high` (not below it), which may lie in other blocks.
size_t RecordsBetween(const TransformPose* low, const TransformPose* high)
{
    return (reinterpret_cast<uintptr_t>(high) - reinterpret_cast<uintptr_t>(low)) / sizeof(TransformPose);
}
} // namespace

void PoseRecordList::Assign(const std::vector<TransformPose*>& records)
{
    m_Count = uint32_t(records.size());
    m_Lowest = nullptr;
    m_SpanBytes = 0;
    m_Far.reset();
    if (records.empty())
        return;
    const auto [lowest, highest] = std::minmax_element(records.begin(), records.end());
    const size_t span = RecordsBetween(*lowest, *highest) + 1;
    // Near only when one range hint would not ask for many lines the write
    // does not touch.
    if (records.size() <= kNearEntries && span <= 2 * records.size())
    {
        m_Lowest = *lowest;
        m_SpanBytes = uint32_t(span * kRecordBytes);
        for (size_t k = 0; k < records.size(); ++k)
            m_Distance[k] = uint8_t(RecordsBetween(m_Lowest, records[k]));
        return;
    }
    m_Far = std::make_unique<TransformPose*[]>(records.size());
    std::copy(records.begin(), records.end(), m_Far.get());
}
