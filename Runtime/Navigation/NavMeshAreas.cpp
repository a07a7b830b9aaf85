/*
 * Holds the fixed table of 32 areas and moves it to and from stored data. The constructor and a
 * reset fill in defaults, while a read lays the stored entries over whatever is there, so an area
 * missing from the data keeps its earlier name and cost.
 */
#include "Runtime/Navigation/NavMeshAreas.h"

#include <algorithm>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

NavMeshAreas::NavMeshAreas(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) { ResetToDefaults(); }

void NavMeshAreas::ResetToDefaults()
{
    for (NavMeshAreaData& area : m_Areas)
        area.cost = 1.0f;
    m_Areas[0].name = "Walkable";
    m_Areas[1].name = "Not Walkable";
    m_Areas[2].name = "Jump";
    m_Areas[2].cost = 2.0f;
}

float NavMeshAreas::GetAreaCost(unsigned index) const
{
    if (index >= unsigned(kAreaCount))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Areas[index].cost;
}

template<class TransferFunction>
void NavMeshAreas::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    // Stored tables may hold more or fewer than 32 areas: only the stored
    // ones of the first 32 replace the current values.
    std::vector<NavMeshAreaData> areas(m_Areas.begin(), m_Areas.end());
    transfer.Transfer(areas, "areas", 0x800);
    if (!transfer.IsReading())
        return;
    // With 3 stored areas, three entries are copied and 3 to 31 stay; with 40, the last eight are
    // ignored, which keeps the copy inside the array.
    std::copy_n(areas.begin(), std::min<size_t>(areas.size(), kAreaCount), m_Areas.begin());
    // Data that still calls area 0 "Default" takes the current default name; its cost stays as
    // read.
    if (m_Areas[0].name == "Default")
        m_Areas[0].name = "Walkable";
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(NavMeshAreas)

void NavMeshAreas::RegisterClass() { RegisterClassAfterBase<NavMeshAreas, GlobalGameManager>("NavMeshAreas", false); }

NavMeshAreas* GetNavMeshAreas()
{
    return static_cast<NavMeshAreas*>(GetManagerContext().GetManager(kNavMeshAreasSlot));
}
