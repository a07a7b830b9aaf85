/*
 * Every query comes down to one bit test, row `first` and bit `second`, after a range check on
 * both.
 */
#include "Runtime/Physics/LayerCollisionMatrix.h"

#include <cstdio>

#include "Runtime/Foundation/Logging/Log.h"

void LayerCollisionMatrix::SetRows(std::vector<uint32_t> rows)
{
    // The other methods index m_Rows after only an IsLayer check, so it must keep 32 entries.
    rows.resize(kLayerCount, kAllLayers);
    m_Rows = std::move(rows);
}

bool LayerCollisionMatrix::GetIgnoreCollision(int first, int second) const
{
    if (!IsLayer(first) || !IsLayer(second))
    {
        char message[64];
        std::snprintf(message, sizeof(message), "layer numbers must be between 0 and %d", kLayerCount - 1);
        LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, 0);
        return false;
    }
    return (m_Rows[first] & (1u << second)) == 0;
}

void LayerCollisionMatrix::SetIgnoreCollision(int first, int second, bool ignore)
{
    if (!IsLayer(first) || !IsLayer(second))
        return;
    // One direction only: ignoring 3 with 5 clears bit 5 (0x20) of row 3 and leaves row 5 alone.
    if (ignore)
        m_Rows[first] &= ~(1u << second);
    else
        m_Rows[first] |= 1u << second;
}

bool LayerCollisionMatrix::IgnoresPair(int first, int second) const
{
    return GetIgnoreCollision(first, second) || GetIgnoreCollision(second, first);
}
