#pragma once
// SpeedTreeWindAsset (class 228): the wind behaviour of one tree model, one
// SpeedTreeWind held by value. Trees reference the asset; the wind manager
// knows its wind from the asset's awake until its destruction (registering
// twice keeps one entry).
//
// Threading: main thread (reads may run on the loading thread).
// Ownership: the asset owns its wind; the manager only points at it.
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

class SpeedTreeWindAsset : public NamedObject
{
public:
    static constexpr int kClassID = 228;

    SpeedTreeWindAsset(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    SpeedTreeWind& GetWind() { return m_Wind; }
    const SpeedTreeWind& GetWind() const { return m_Wind; }

private:
    SpeedTreeWind m_Wind;
};
