#pragma once
// UVModule: the texture-sheet animation, which lets each particle show one
// tile of a sheet of tilesX x tilesY tiles and step through the tiles over
// its life. Here: its stored record and consistency rules.

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class UVModule : public ParticleSystemModule
{
public:
    MinMaxCurve frameOverTime;  // position in the sequence over normalized age, 0..1
    SInt32 tilesX = 1;
    SInt32 tilesY = 1;
    SInt32 animationType = 0;  // 0 whole sheet, 1 single row
    SInt32 rowIndex = 0;
    float cycles = 1.0f;       // runs of the sequence per life, a whole number >= 1
    bool randomRow = true;

    UVModule() : ParticleSystemModule(false) {}

    // Type 0..1, tiles below 2 become 1, cycles a whole number >= 1, the row
    // within the sheet, the frame scalar 0..1 (fast form rebuilt).
    void CheckConsistency();
    void GetTiles(int& outTilesX, int& outTilesY) const
    {
        outTilesX = tilesX;
        outTilesY = tilesY;
    }

    static const char* GetTypeString() { return "UVModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TransferEnabled(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }
};
