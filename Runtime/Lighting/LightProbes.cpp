/*
 * Loads a scene's light probes and turns a position into blended lighting. Reading or SetData
 * fills the arrays and then runs ValidateLoadedData, because the cell walk and the weight code
 * index them without further checks. InterpolateAt finds a cell with FindProbeCell, which computes
 * weights for each cell it visits, then sums the corner probes read through ReadProbeSH and
 * converts the sum for gamma rendering. Lookups by hash go through a separate table that must be
 * built with SortProbeSetTable first.
 */
#include "Runtime/Lighting/LightProbes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/StoredSphericalHarmonics.h"
#include "Runtime/Objects/ClassRegistration.h"

namespace
{
struct StoredSHArrayElement
{
    SphericalHarmonicsL2 value;
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        StoredSphericalHarmonics stored{value};
        stored.Transfer(transfer);
    }
};

// The stored map: "map" of "pair" entries, kept in stored order.
struct StoredHashIndexMap
{
    // A reference, so reading through the wrapper fills the owner's vector in place.
    std::vector<std::pair<Hash128, int>>& entries;
    static const char* GetTypeString() { return "map"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(entries, kNoTransferFlags);
    }
};

// Transfers a dynamic_array of T through a wrapper element type W holding a T
// as `value` (for element types whose stored form is not their own).
template<class W, class T, class TransferFunction>
void TransferWrapped(TransferFunction& transfer, dynamic_array<T>& data, const char* name)
{
    // Writing copies the data into wrappers first; reading starts with an empty vector, takes its
    // size from the transfer, and copies back below.
    std::vector<W> stored;
    if (!transfer.IsReading())
    {
        stored.resize(data.size());
        for (size_t i = 0; i < data.size(); ++i)
            stored[i].value = data[i];
    }
    transfer.Transfer(stored, name);
    if (!transfer.IsReading())
        return;
    data.resize_initialized(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        data[i] = stored[i].value;
}

bool InRange(int64_t index, int64_t count) { return index >= 0 && index < count; }

float Determinant2(float a, float b, float c, float d) { return a * d - b * c; }

// The real root of t^3 + a t^2 + b t + c in closed form (Cardano, or the
// trigonometric form for three real roots).
float SolveCubic(double a, double b, double c)
{
    // Substituting t = y - A removes the squared term and leaves y^3 + 3By + 2D = 0. The sign of Q
    // then tells one real root (positive) from three distinct ones (negative).
    const double A = a / 3.0;
    const double B = b / 3.0 - A * A;
    const double D = A * A * A - A * b / 2.0 + c / 2.0;
    const double Q = B * B * B + D * D;
    if (Q >= 0.0)
    {
        // Cardano's branch, for example t^3 - 8: A = 0, B = 0, D = -4, Q = 16, so s = 8, w = 2 and
        // the root is 2.
        const double s = std::sqrt(Q) - D;
        const double w = s > 0.0 ? std::cbrt(s) : -std::cbrt(-s);
        if (w == 0.0)
            return static_cast<float>(-A);
        return static_cast<float>(w - A - B / w);
    }
    // Q below 0 forces B below 0, so the square root is real and R is not zero. The result is the
    // largest of the three roots: for t^3 - 6t^2 + 11t - 6 (roots 1, 2, 3), A = -2, B = -1/3 and D
    // = 0 give phi = pi/2, a cosine term of 1, and t = 3. The clamp keeps rounding from pushing
    // the acos argument outside its domain.
    const double R = std::sqrt(-B * B * B);
    const double phi = std::acos(std::clamp(-D / R, -1.0, 1.0));
    const double r = std::cbrt(R);
    return static_cast<float>((r - B / r) * std::cos(phi / 3.0) - A);
}

float SolveQuadratic(float a, float b, float c)
{
    // A nearly zero leading coefficient would blow up the division by a, so the equation is solved
    // as b t + c = 0, or answers 0 when b vanishes too.
    if (std::fabs(a) < 1e-5f)
        return std::fabs(b) > 1e-5f ? -c / b : 0.0f;
    const float delta = b * b - 4.0f * a * c;
    if (delta < 0.0f)
        return 0.0f;
    // The root with the positive square root, which is the larger one when a > 0: a = 1, b = -3, c
    // = 2 gives delta 1 and t = 2.
    return (0.5f / a) * (std::sqrt(delta) - b);
}
} // namespace

template<class TransferFunction>
void Matrix3x4f::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[12] = {"e00", "e01", "e02", "e03", "e10", "e11",
                                           "e12", "e13", "e20", "e21", "e22", "e23"};
    // The names run by row while memory runs by column, so the two indices differ: e12 is name 6
    // but element m[7].
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
}

template<class TransferFunction>
void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    // Each corner and neighbour is transferred as a field with its own name, not as an element of
    // an array.
    for (int k = 0; k < 4; ++k)
        transfer.Transfer(indices[k], kIndices[k]);
    for (int k = 0; k < 4; ++k)
        transfer.Transfer(neighbors[k], kNeighbors[k]);
    transfer.Transfer(matrix, "matrix");
}

template<class TransferFunction>
void ProbeSetTetrahedralization::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(tetrahedra, "m_Tetrahedra");
    transfer.Transfer(hullRays, "m_HullRays");
}

template<class TransferFunction>
void ProbeSetIndex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(hash, "m_Hash");
    transfer.Transfer(offset, "m_Offset");
    transfer.Transfer(size, "m_Size");
}

template<class TransferFunction>
void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(tetrahedralization, "m_Tetrahedralization");
    transfer.Transfer(probeSets, "m_ProbeSets");
    transfer.Transfer(positions, "m_Positions");
    StoredHashIndexMap map{nonTetrahedralizedProbeSetIndexMap};
    transfer.Transfer(map, "m_NonTetrahedralizedProbeSetIndexMap");
}

void LightProbes::RegisterClass() { RegisterClassAfterBase<LightProbes, NamedObject>("LightProbes", false); }

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
    TransferWrapped<StoredSHArrayElement>(transfer, m_BakedCoefficients, "m_BakedCoefficients");
    // Validation needs the positions, cells and sets all in place, so it follows the transfers,
    // and it is skipped when writing.
    if (transfer.IsReading())
        ValidateLoadedData();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(LightProbes)

bool LightProbes::SetData(LightProbeData data, dynamic_array<SphericalHarmonicsL2> baked)
{
    m_Data = std::move(data);
    m_BakedCoefficients = std::move(baked);
    // The table holds copies of the old sets. Until SortProbeSetTable runs again,
    // ProbeSetOffsetByHash answers -1 for every hash.
    m_ProbeSetTable.clear();
    return ValidateLoadedData();
}

bool LightProbes::ValidateLoadedData()
{
    // Every bound is checked in 64 bits: stored ints may be anything.
    const int64_t probes = static_cast<int64_t>(m_Data.positions.size());
    const int64_t cells = static_cast<int64_t>(m_Data.tetrahedralization.tetrahedra.size());
    const int64_t rays = static_cast<int64_t>(m_Data.tetrahedralization.hullRays.size());
    bool ok = true;
    for (int64_t i = 0; i < cells; ++i)
    {
        const Tetrahedron& cell = m_Data.tetrahedralization.tetrahedra[i];
        bool valid = true;
        // The fourth index of an outer cell marks its kind and is no probe. Its other three select
        // both a position and a hull ray, so they must fit both arrays; inner cells need no rays.
        const int corners = cell.IsOuter() ? 3 : 4;
        for (int k = 0; k < corners; ++k)
            valid &= InRange(cell.indices[k], probes) && (!cell.IsOuter() || InRange(cell.indices[k], rays));
        // All four neighbours must exist, even for outer cells, because the walk follows whichever
        // face it picks without a check. A neighbour of -1 therefore refuses the data.
        for (int k = 0; k < 4; ++k)
            valid &= InRange(cell.neighbors[k], cells);
        if (!valid)
        {
            char text[160];
            std::snprintf(text, sizeof(text),
                          "Light probes '%s': cell %lld names a probe or a neighbour outside the asset; the "
                          "tetrahedralization is dropped.",
                          GetName(), static_cast<long long>(i));
            ErrorStringObject(text, GetInstanceID());
            // One bad cell drops them all, since others may lead to it. Positions and baked values
            // stay, so reads by probe index still work while InterpolateAt gives zero lighting.
            // The loop must stop here because its count refers to the cleared array.
            m_Data.tetrahedralization.tetrahedra.clear();
            m_Data.tetrahedralization.hullRays.clear();
            ok = false;
            break;
        }
    }
    const int64_t sets = static_cast<int64_t>(m_Data.probeSets.size());
    bool setsValid = true;
    // The 64-bit sum matters: offset 2147483647 with size 1 would overflow an int instead of
    // failing the comparison. An empty set may start exactly at the probe count.
    for (const ProbeSetIndex& set : m_Data.probeSets)
        setsValid &= set.offset >= 0 && set.size >= 0 && int64_t(set.offset) + int64_t(set.size) <= probes;
    for (const auto& entry : m_Data.nonTetrahedralizedProbeSetIndexMap)
        setsValid &= InRange(entry.second, sets);
    if (!setsValid)
    {
        char text[160];
        std::snprintf(text, sizeof(text),
                      "Light probes '%s': a probe set reaches outside the asset's probes; the probe sets are dropped.",
                      GetName());
        ErrorStringObject(text, GetInstanceID());
        m_Data.probeSets.clear();
        m_Data.nonTetrahedralizedProbeSetIndexMap.clear();
        m_ProbeSetTable.clear();
        ok = false;
    }
    return ok;
}

void LightProbes::ReadProbeSH(int probe, float indirectScale, SphericalHarmonicsL2& out) const
{
    // Loading does not compare the number of baked values with the number of positions, so the
    // index is tested here against each array it reads.
    if (probe >= 0 && static_cast<size_t>(probe) < m_BakedCoefficients.size())
        out = m_BakedCoefficients[probe];
    else
        out.SetZero();
    // The realtime value changes only the constant and linear terms; the quadratic ones stay as
    // baked.
    if (m_RealtimeOutput != nullptr && probe >= 0 && static_cast<size_t>(probe) < m_RealtimeOutput->size())
        out.AddWeightedL1((*m_RealtimeOutput)[probe].coefficients, indirectScale);
}

void LightProbes::ReadProbeSHForRenderer(int probe, float indirectScale, SphericalHarmonicsL2& out) const
{
    ReadProbeSH(probe, indirectScale, out);
    if (GetActiveColorSpace() == kGammaColorSpace)
        out.ApproximateLinearToGamma();
}

void LightProbes::SortProbeSetTable()
{
    m_ProbeSetTable.clear();
    m_ProbeSetTable.reserve(m_Data.probeSets.size());
    for (const ProbeSetIndex& set : m_Data.probeSets)
        m_ProbeSetTable.emplace_back(set.hash, set);
    // Stable sorting keeps sets with equal hashes in stored order, and the lower-bound search
    // stops at the first. Two sets sharing a hash at offsets 0 and 10 therefore answer 0.
    std::stable_sort(m_ProbeSetTable.begin(), m_ProbeSetTable.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

int LightProbes::ProbeSetOffsetByHash(const Hash128& hash) const
{
    const auto found = std::lower_bound(m_ProbeSetTable.begin(), m_ProbeSetTable.end(), hash,
                                        [](const auto& entry, const Hash128& key) { return entry.first < key; });
    // A miss answers -1: the entry the search stops at belongs to another set.
    if (found == m_ProbeSetTable.end() || found->first != hash)
        return -1;
    return found->second.offset;
}

std::pair<int, int> LightProbes::NonTetrahedralizedProbeSetByHash(const Hash128& hash) const
{
    const auto& map = m_Data.nonTetrahedralizedProbeSetIndexMap;
    // The binary search relies on ascending hashes. The index found is tested again because
    // GetData hands out the map and the sets for changing after validation.
    const auto found = std::lower_bound(map.begin(), map.end(), hash,
                                        [](const auto& entry, const Hash128& key) { return entry.first < key; });
    if (found == map.end() || found->first != hash || !InRange(found->second, int64_t(m_Data.probeSets.size())))
        return {-1, 0};
    const ProbeSetIndex& set = m_Data.probeSets[found->second];
    return {set.offset, set.size};
}

void LightProbes::SetRealtimeProbeOutput(const dynamic_array<RealtimeProbeValue>* output)
{
    // An output of the wrong size is ignored silently and the one attached before stays. Only the
    // pointer is kept, so the array must outlive its attachment.
    if (output != nullptr && output->size() != m_Data.positions.size())
        return;
    m_RealtimeOutput = output;
}

void ComputeOuterCellWeights(const Vector3f corners[3], const Vector3f rays[3], const Vector3f& p,
                             const Tetrahedron& cell, ProbeCellWeights& out)
{
    const Vector3f& A = corners[0];
    const Vector3f e1 = corners[1] - A, e2 = corners[2] - A;
    const Vector3f n = Cross(e2, e1);
    // The sign tells the side of the hull triangle; the magnitude is scaled by the length of n, so
    // it is not a plain distance.
    const float s = Dot(p - A, n);
    if (s < 0.0f)
    {
        out.weights[0] = out.weights[1] = out.weights[2] = 0.0f;
        // Makes weight 3 the smallest, so FindProbeCell leaves through face 3. Here the hull
        // parameter holds the negative s, not an extrusion.
        out.weights[3] = -1.0f;
        out.hullParameter = s;
        return;
    }
    // The last argument of 1 brings in column 3, the constant part of each coefficient.
    const float a = cell.matrix.RowDot(0, p, 1.0f);
    const float b = cell.matrix.RowDot(1, p, 1.0f);
    const float c = cell.matrix.RowDot(2, p, 1.0f);
    const float t = cell.indices[3] == -1 ? SolveCubic(a, b, c) : SolveQuadratic(a, b, c);
    out.hullParameter = t;

    // Barycentric weights in the extruded triangle, in the plane that drops
    // the axis of the normal's largest component (x before y before z).
    const Vector3f P0 = corners[0] + rays[0] * t, P1 = corners[1] + rays[1] * t, P2 = corners[2] + rays[2] * t;
    // Dropping the largest component projects the triangle onto the plane where it keeps the most
    // area, which avoids dividing by a needlessly small one.
    const Vector3f normal = Cross(P1 - P0, P2 - P0);
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    int u = 1, v = 2; // drop x
    if (ny > nx && ny >= nz)
        u = 0, v = 2; // drop y
    else if (nz > nx && nz > ny)
        u = 0, v = 1; // drop z
    const auto axis = [](const Vector3f& q, int i) { return i == 0 ? q.x : (i == 1 ? q.y : q.z); };
    // Coordinates are taken relative to p, so each weight is the area of the triangle formed by p
    // and the other two corners over the whole. For corners (0,0), (4,0), (0,4) and p (1,1), area
    // is 16 and the weights are 8/16, 4/16 and the remaining 0.25. Winding does not matter, as
    // both signs flip together.
    const float x0 = axis(P0, u) - axis(p, u), y0 = axis(P0, v) - axis(p, v);
    const float x1 = axis(P1, u) - axis(p, u), y1 = axis(P1, v) - axis(p, v);
    const float x2 = axis(P2, u) - axis(p, u), y2 = axis(P2, v) - axis(p, v);
    const float area = Determinant2(x1 - x0, x2 - x0, y1 - y0, y2 - y0);
    // A triangle that collapses in projection would divide by zero. Giving corner 0 full weight
    // makes all weights non-negative, which also ends the walk here.
    if (area == 0.0f)
    {
        out.weights[0] = 1.0f;
        out.weights[1] = out.weights[2] = out.weights[3] = 0.0f;
        return;
    }
    out.weights[0] = Determinant2(x1, x2, y1, y2) / area;
    out.weights[1] = Determinant2(x2, x0, y2, y0) / area;
    out.weights[2] = 1.0f - out.weights[0] - out.weights[1];
    out.weights[3] = 0.0f;
}

void ComputeCellWeights(const ProbeSetTetrahedralization& cells, const dynamic_array<Vector3f>& positions,
                        const Vector3f& p, int index, ProbeCellWeights& out)
{
    const Tetrahedron& cell = cells.tetrahedra[index];
    if (cell.IsOuter())
    {
        const Vector3f corners[3] = {positions[cell.indices[0]], positions[cell.indices[1]],
                                     positions[cell.indices[2]]};
        const Vector3f rays[3] = {cells.hullRays[cell.indices[0]], cells.hullRays[cell.indices[1]],
                                  cells.hullRays[cell.indices[2]]};
        ComputeOuterCellWeights(corners, rays, p, cell, out);
        return;
    }
    // The offset is already relative to corner 3, so column 3 is left out with w = 0. At corner 3
    // itself d is zero and the weights are (0, 0, 0, 1).
    const Vector3f d = p - positions[cell.indices[3]];
    out.weights[0] = cell.matrix.RowDot(0, d, 0.0f);
    out.weights[1] = cell.matrix.RowDot(1, d, 0.0f);
    out.weights[2] = cell.matrix.RowDot(2, d, 0.0f);
    out.weights[3] = 1.0f - out.weights[0] - out.weights[1] - out.weights[2];
}

void FindProbeCell(const ProbeSetTetrahedralization& cells, const dynamic_array<Vector3f>& positions,
                   const Vector3f& p, int& cell, ProbeCellWeights& out)
{
    const int count = static_cast<int>(cells.tetrahedra.size());
    out.steps = 0;
    if (count == 0)
        return;
    // The incoming cell is only a starting hint; one from an earlier, nearby query shortens the
    // walk.
    if (cell < 0 || cell >= count)
        cell = 0;
    int previous = -1, beforePrevious = -1;
    for (;;)
    {
        ComputeCellWeights(cells, positions, p, cell, out);
        const float* w = out.weights;
        if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f && w[3] >= 0.0f)
            return;
        // Going A, B, A stops on the second visit to A, after its weights were computed, so cell
        // and weights agree although some weight is still negative.
        if (cell == beforePrevious)
            return; // bouncing between two cells
        // Strict comparisons send ties to the higher index: (-0.2, 0.5, 0.9, -0.2) leaves through
        // face 3.
        int face = 3;
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
            face = 0;
        else if (w[1] < w[2] && w[1] < w[3])
            face = 1;
        else if (w[2] < w[3])
            face = 2;
        beforePrevious = previous;
        previous = cell;
        cell = cells.tetrahedra[cell].neighbors[face];
        // Bounds walks that circle through more than two cells, and those whose weights are NaN
        // and so never pass the test above.
        if (++out.steps >= count)
        {
            // Out of steps: the weights must be those of the cell the walk
            // ends on, which the caller sums.
            ComputeCellWeights(cells, positions, p, cell, out);
            return;
        }
    }
}

void LightProbes::InterpolateAt(const Vector3f& position, int& cell, float indirectScale, ProbeCellWeights& weights,
                                SphericalHarmonicsL2& out) const
{
    out.SetZero();
    const ProbeSetTetrahedralization& cells = m_Data.tetrahedralization;
    if (cells.tetrahedra.empty() || m_Data.positions.empty())
    {
        cell = -1;
        weights = ProbeCellWeights();
        return;
    }
    FindProbeCell(cells, m_Data.positions, position, cell, weights);
    if (cell < 0 || cell >= static_cast<int>(cells.tetrahedra.size()))
        return;
    const Tetrahedron& found = cells.tetrahedra[cell];
    // Weight 3 of an outer cell has no probe behind it. If the walk stops on the inner side of
    // such a cell, the three weights used are 0 and the lighting is zero.
    const int corners = found.IsOuter() ? 3 : 4;
    SphericalHarmonicsL2 probe;
    for (int k = 0; k < corners; ++k)
    {
        ReadProbeSH(found.indices[k], indirectScale, probe);
        out.AddWeighted(probe, weights.weights[k]);
    }
    // The probes are summed as ReadProbeSH gives them and converted once at the end; using
    // ReadProbeSHForRenderer in the loop would convert twice.
    if (GetActiveColorSpace() == kGammaColorSpace)
        out.ApproximateLinearToGamma();
}

LightProbes* GetSceneLightProbes() { return GetLightmapSettings().lightProbes.Resolve(); }
