#pragma once
// NavMeshAreas (class 126, manager-context slot 15): the project's table of
// the 32 navigation areas, a name and a traversal cost each. Polygons and
// off-mesh links carry an area index; agents copy the 32 costs into their
// path filter and path searches multiply distances by them. Read once from
// the project settings; nothing changes it at run time.
// Threading: main thread.
#include <array>
#include <string>

#include "Runtime/Objects/Managers/GameManager.h"

struct NavMeshAreaData
{
    std::string name;
    float cost = 1.0f;  // multiplies distances walked in the area

    static const char* GetTypeString() { return "NavMeshAreaData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(cost, "cost");
    }
};

class NavMeshAreas : public GlobalGameManager
{
public:
    static constexpr int kClassID = 126;
    static constexpr int kAreaCount = 32;

    NavMeshAreas(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    // Area 0 "Walkable", 1 "Not Walkable", 2 "Jump" (cost 2); every other
    // cost 1, the other names as they are.
    void ResetToDefaults() override;
    KYVEX_DECLARE_OBJECT_TRANSFERS

    static void RegisterClass();

    // The cost of an area below 32; any other index logs "Index out of
    // bounds" and gives 0.
    float GetAreaCost(unsigned index) const;
    const NavMeshAreaData& GetArea(int index) const { return m_Areas[size_t(index)]; }

private:
    std::array<NavMeshAreaData, kAreaCount> m_Areas;
};

// The areas of slot 15, or null when none are loaded.
NavMeshAreas* GetNavMeshAreas();
