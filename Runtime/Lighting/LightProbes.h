#pragma once
// LightProbes (class 258): a scene's baked light probes. It holds the probe
// positions, their baked lighting (L2 spherical harmonics), the
// tetrahedralization that joins the probes into cells (inner tetrahedra plus
// an outer shell of hull triangles extruded along per-probe hull rays, so
// every point of space falls into a cell), and the probe sets other systems
// address groups of probes by. The scene's lightmap settings reference it;
// renderers lit by probes get their lighting through InterpolateAt, and
// realtime GI attaches a per-probe output that is added to the baked values.
//
// Loading refuses data that would index outside the asset: a cell naming a
// probe, a hull ray or a neighbour that does not exist drops the whole
// tetrahedralization, a probe set reaching past the probes drops the probe
// sets, each with a logged error. After a load every index the lookups
// follow is in range.
//
// Threading: loaded and changed on the main thread; the lookups only read
// and may run on any thread while nothing changes the asset. Ownership: the
// asset owns its arrays; the realtime output belongs to the GI manager,
// which detaches it before freeing it.
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Color/SphericalHarmonicsL2.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Managers/NamedObject.h"

// A 3x4 matrix, stored column by column (e00, e10, e20, e01, ...) and
// written to files row by row (e00, e01, e02, e03, e10, ...).
struct Matrix3x4f
{
    float m[12] = {};

    float& Get(int row, int column) { return m[column * 3 + row]; }
    float Get(int row, int column) const { return m[column * 3 + row]; }
    // Row `row` of the first three columns times v, plus `w` times column 3.
    float RowDot(int row, const Vector3f& v, float w) const
    {
        return Get(row, 0) * v.x + Get(row, 1) * v.y + Get(row, 2) * v.z + Get(row, 3) * w;
    }

    static const char* GetTypeString() { return "Matrix3x4f"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One cell. An inner cell has four probe corners and a matrix whose 3x3 part
// maps p - corner 3 to the weights of corners 0-2. An outer cell (a hull
// triangle extruded outwards) has a negative indices[3]: -1 a cubic
// extrapolation, any other negative value a quadratic one; its matrix rows
// are the polynomial's coefficients as affine functions of p.
struct Tetrahedron
{
    int indices[4] = {0, 0, 0, 0};   // probe indices of the corners
    int neighbors[4] = {0, 0, 0, 0}; // the cell across the face opposite corner k
    Matrix3x4f matrix;

    bool IsOuter() const { return indices[3] < 0; }

    static const char* GetTypeString() { return "Tetrahedron"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> tetrahedra;
    dynamic_array<Vector3f> hullRays; // one per probe: where an outer cell's corner moves

    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ProbeSetIndex
{
    Hash128 hash;
    int offset = 0; // first probe of the set
    int size = 0;   // number of probes

    static const char* GetTypeString() { return "ProbeSetIndex"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct LightProbeData
{
    ProbeSetTetrahedralization tetrahedralization;
    dynamic_array<ProbeSetIndex> probeSets;
    dynamic_array<Vector3f> positions;
    // Probe sets outside the tetrahedralization: hash -> index into
    // probeSets, kept in ascending key order (a lookup is a binary search).
    std::vector<std::pair<Hash128, int>> nonTetrahedralizedProbeSetIndexMap;

    static const char* GetTypeString() { return "LightProbeData"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One probe's realtime GI value: per channel (red, green, blue) the
// constant and the three linear coefficients.
struct RealtimeProbeValue
{
    float coefficients[12] = {};
};

// The result of a cell search.
struct ProbeCellWeights
{
    float weights[4] = {0, 0, 0, 0}; // outer cells: weight 3 is 0
    float hullParameter = 0.0f;      // outer cells: the extrusion t through the point
    int steps = 0;                   // cells moved through
};

class LightProbes : public NamedObject
{
public:
    static constexpr int kClassID = 258;

    LightProbes(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void AwakeAfterLoad(int) override {}

    int ProbeCount() const { return static_cast<int>(m_Data.positions.size()); }
    LightProbeData& GetData() { return m_Data; }
    const LightProbeData& GetData() const { return m_Data; }
    dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() { return m_BakedCoefficients; }
    const dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }

    // The probe's baked lighting (zero past the baked coefficients) plus its
    // realtime value, when attached and in range, times `indirectScale`.
    void ReadProbeSH(int probe, float indirectScale, SphericalHarmonicsL2& out) const;
    // ReadProbeSH, then converted to gamma space when the player renders in
    // gamma (not in linear space nor without player settings).
    void ReadProbeSHForRenderer(int probe, float indirectScale, SphericalHarmonicsL2& out) const;

    // Rebuilds the hash-sorted probe-set table from the probe sets.
    void SortProbeSetTable();
    // The first probe of the set with `hash` in the sorted table; -1 when the
    // table has no such set.
    int ProbeSetOffsetByHash(const Hash128& hash) const;
    // (offset, size) of a probe set outside the tetrahedralization; (-1, 0)
    // when the map has no entry for `hash`.
    std::pair<int, int> NonTetrahedralizedProbeSetByHash(const Hash128& hash) const;

    // Realtime output, one value a probe. A non-null output is taken only when it has one entry per probe; null
    // detaches the current one.
    void SetRealtimeProbeOutput(const dynamic_array<RealtimeProbeValue>* output);
    const dynamic_array<RealtimeProbeValue>* GetRealtimeProbeOutput() const { return m_RealtimeOutput; }

    // The probe lighting at `position`, starting the cell search at `cell`
    // (-1 none) and leaving the cell found there. No cells or no probes:
    // cell -1, weights 0, zero lighting.
    void InterpolateAt(const Vector3f& position, int& cell, float indirectScale, ProbeCellWeights& weights,
                       SphericalHarmonicsL2& out) const;

    // Replaces the data as a load would, with the same checks; for code that
    // builds assets (tests, tools). False when something was refused.
    bool SetData(LightProbeData data, dynamic_array<SphericalHarmonicsL2> baked);

private:
    // Drops what indexes outside the asset (logged); false when anything was dropped.
    bool ValidateLoadedData();

    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients;
    std::vector<std::pair<Hash128, ProbeSetIndex>> m_ProbeSetTable; // sorted by key
    const dynamic_array<RealtimeProbeValue>* m_RealtimeOutput = nullptr;
};

// The cell search: walks from `cell` (reset to 0 when outside the cells)
// towards the point, across the face of the smallest weight, until all
// weights are at least 0, the walk bounces between two cells, or it has
// taken as many steps as there are cells; `out` then holds the weights of
// the cell it ends on.
void FindProbeCell(const ProbeSetTetrahedralization& cells, const dynamic_array<Vector3f>& positions,
                   const Vector3f& p, int& cell, ProbeCellWeights& out);
// The weights of an outer cell: (0, 0, 0, -1) on the inner side of its hull
// triangle, else the barycentric weights of p in the triangle extruded to
// the hull parameter at which it passes through p.
void ComputeOuterCellWeights(const Vector3f corners[3], const Vector3f rays[3], const Vector3f& p,
                             const Tetrahedron& cell, ProbeCellWeights& out);
// The weights of a cell of either kind.
void ComputeCellWeights(const ProbeSetTetrahedralization& cells, const dynamic_array<Vector3f>& positions,
                        const Vector3f& p, int cell, ProbeCellWeights& out);

// The scene's probes: those the lightmap settings reference, or null.
LightProbes* GetSceneLightProbes();
