#pragma once
// UVModule: the texture-sheet animation, which lets each particle show one
// tile of a sheet of tilesX x tilesY tiles and step through the tiles over
// its life. At render time it gives each particle its sheet frame: a
// position in [0, 1) along all tiles row by row, or along one row (a fixed
// one, or one per particle kept for life); the renderer turns it into a
// tile and the blend towards the next.
//
// Threading: Evaluate reads the module and the buffer and writes only the
// caller's array; any thread.

#include <cstddef>

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"

class ParticleBuffer;

class UVModule : public ParticleSystemModule
{
public:
    // The most tiles a sheet may have (tilesX x tilesY).
    static constexpr SInt32 kMaxTiles = 65536;

    MinMaxCurve frameOverTime;  // position in the sequence over normalized age, 0..1
    SInt32 tilesX = 1;
    SInt32 tilesY = 1;
    SInt32 animationType = 0;  // 0 whole sheet, 1 single row
    SInt32 rowIndex = 0;
    float cycles = 1.0f;       // runs of the sequence per life, a whole number >= 1
    bool randomRow = true;

    UVModule() : ParticleSystemModule(false) {}

    // Type 0..1, tiles below 2 become 1 and at most kMaxTiles together (rows
    // give way), cycles a whole number >= 1, the row within the sheet, the
    // frame scalar 0..1 (fast form rebuilt).
    void CheckConsistency();
    // The sheet frames of particles [from, to) into sheetFrames[from, to).
    void Evaluate(const ParticleBuffer& buffer, float* sheetFrames, size_t from, size_t to) const;
    // Where row `row` starts along the sheet (row / tilesY, exact as a tile).
    float RowStart(SInt32 row) const;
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
