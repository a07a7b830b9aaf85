/*
 * Builds light-probe tetrahedralizations by hand for tests. MakeProbeGrid lays out the probes,
 * cuts the cubes into inner cells, finds boundary triangles as faces with a single user, derives
 * hull rays from them and appends one outer cell per boundary triangle. The two cell builders fill
 * in matrices and corner indices, and MakeProbeGrid links the neighbours afterwards. Inner cells
 * must come first in the array, because outer cells are addressed as the inner count plus their
 * hull index.
 */
#include "Runtime/Lighting/Tests/Support/ProbeGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "Runtime/Foundation/Math/Matrix4x4.h"

namespace
{
// Scalar triple product, the determinant with rows a, b and c; it is zero when the three vectors
// lie in one plane.
float Det(const Vector3f& a, const Vector3f& b, const Vector3f& c) { return Dot(a, Cross(b, c)); }

// c3 t^3 + c2 t^2 + c1 t + c0 = det(X0 + t r0 - p, X1 + t r1 - p, X2 + t r2 - p).
std::array<float, 4> HullPolynomial(const Vector3f x[3], const Vector3f r[3], const Vector3f& p)
{
    const Vector3f a0 = x[0] - p, a1 = x[1] - p, a2 = x[2] - p;
    // The determinant is linear in each row, so the t^n coefficient sums the determinants that
    // take n rows from r and the rest from a. Entry n holds the t^n coefficient, an order
    // MakeOuterCell relies on.
    return {Det(a0, a1, a2), Det(r[0], a1, a2) + Det(a0, r[1], a2) + Det(a0, a1, r[2]),
            Det(r[0], r[1], a2) + Det(r[0], a1, r[2]) + Det(a0, r[1], r[2]), Det(r[0], r[1], r[2])};
}
} // namespace

// With p - corner 3 = w0 e0 + w1 e1 + w2 e2, the inverse of the edge matrix yields the weights,
// and corner 3 gets 1 - w0 - w1 - w2. The four corners must not be coplanar, or the edges have no
// inverse.
Tetrahedron MakeInnerCell(const dynamic_array<Vector3f>& positions, int i0, int i1, int i2, int i3)
{
    Tetrahedron cell;
    const int indices[4] = {i0, i1, i2, i3};
    std::copy(indices, indices + 4, cell.indices);
    // Columns e_k = corner k - corner 3; the matrix is their inverse.
    Matrix4x4f edges, inverse;
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f e = positions[indices[k]] - positions[i3];
        edges.Get(0, k) = e.x;
        edges.Get(1, k) = e.y;
        edges.Get(2, k) = e.z;
    }
    // With corners 0-2 two units from corner 3 along x, y and z, the inverse is 0.5 on the
    // diagonal, so an offset of (1, 0, 0) gives weights 0.5, 0, 0 and leaves 0.5 for corner 3.
    Matrix4x4f::InvertFull(edges, inverse);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            cell.matrix.Get(row, column) = inverse.Get(row, column);
    return cell;
}

// A root t of the polynomial is how far the triangle must be pushed along its rays for its plane
// to contain p. For the triangle (0,0,0), (0,1,0), (1,0,0) with all rays (0,0,1), the rows come
// out as (0,0,0,0), (0,0,0,-1) and (0,0,1,0). That reads -t + z = 0, so t is the height above the
// triangle.
Tetrahedron MakeOuterCell(const dynamic_array<Vector3f>& positions, const dynamic_array<Vector3f>& rays, int i0,
                          int i1, int i2, bool quadratic)
{
    Tetrahedron cell;
    cell.indices[0] = i0;
    cell.indices[1] = i1;
    cell.indices[2] = i2;
    const Vector3f x[3] = {positions[i0], positions[i1], positions[i2]};
    const Vector3f r[3] = {rays[i0], rays[i1], rays[i2]};
    // The coefficients are affine in p: sample them at 0 and the unit axes.
    const std::array<float, 4> at0 = HullPolynomial(x, r, Vector3f(0, 0, 0));
    const std::array<float, 4> atAxis[3] = {HullPolynomial(x, r, Vector3f(1, 0, 0)),
                                            HullPolynomial(x, r, Vector3f(0, 1, 0)),
                                            HullPolynomial(x, r, Vector3f(0, 0, 1))};
    // The t^3 coefficient is built from the rays alone, so the sample at 0 holds for any p.
    // Parallel or coplanar rays make it vanish, and dividing by it would then blow up.
    const bool cubic = !quadratic && std::fabs(at0[3]) > 1e-6f;
    cell.indices[3] = cubic ? -1 : -2;
    // A cubic is divided by its leading coefficient, which becomes 1 and needs no row. A quadratic
    // keeps its own t^2 coefficient in row 0 and stays unscaled.
    const float scale = cubic ? 1.0f / at0[3] : 1.0f;
    for (int row = 0; row < 3; ++row)
    {
        const int power = 2 - row; // rows: t^2, t^1, t^0 coefficients
        // An affine function's slope along an axis is its value at that unit point minus its value
        // at 0; column 3 takes the value at 0.
        for (int axis = 0; axis < 3; ++axis)
            cell.matrix.Get(row, axis) = (atAxis[axis][power] - at0[power]) * scale;
        cell.matrix.Get(row, 3) = at0[power] * scale;
    }
    return cell;
}

LightProbeData MakeProbeGrid(int nx, int ny, int nz, float spacing, const Vector3f& origin)
{
    LightProbeData data;
    // Must match the push order below, where x runs fastest. In a 2 x 2 x 2 grid, id(1, 1, 1) is
    // (1 * 2 + 1) * 2 + 1 = 7.
    const auto id = [&](int x, int y, int z) { return (z * ny + y) * nx + x; };
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                data.positions.push_back(origin + Vector3f(x * spacing, y * spacing, z * spacing));

    // Six tetrahedra a cube, along the diagonal from (0,0,0) to (1,1,1).
    std::vector<std::array<int, 4>> inner;
    // Each row is an order in which to step along the axes. {1, 0, 2} visits (0,0,0), (0,1,0),
    // (1,1,0), (1,1,1), which are probes 0, 2, 3, 7 of a 2 x 2 x 2 grid. Cutting all cubes alike
    // makes the diagonals on shared sides agree, so neighbouring cubes produce the same triangles.
    static const int kPermutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int z = 0; z + 1 < nz; ++z)
        for (int y = 0; y + 1 < ny; ++y)
            for (int x = 0; x + 1 < nx; ++x)
                for (const auto& order : kPermutations)
                {
                    int step[3] = {0, 0, 0};
                    std::array<int, 4> corners;
                    corners[0] = id(x, y, z);
                    for (int k = 0; k < 3; ++k)
                    {
                        step[order[k]] = 1;
                        corners[k + 1] = id(x + step[0], y + step[1], z + step[2]);
                    }
                    inner.push_back(corners);
                }

    // Faces: the sorted triple opposite each corner.
    using Face = std::array<int, 3>;
    // Sorting the corners gives a shared triangle the same key from both of its cells. The stored
    // corner is also the neighbour slot, since neighbors[k] is the cell across the face opposite
    // corner k.
    std::map<Face, std::vector<std::pair<int, int>>> faces; // -> (cell, corner)
    for (int c = 0; c < int(inner.size()); ++c)
        for (int k = 0; k < 4; ++k)
        {
            Face face;
            int n = 0;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    face[n++] = inner[c][j];
            std::sort(face.begin(), face.end());
            faces[face].push_back({c, k});
        }

    // Hull rays: the mean outward normal of each probe's boundary faces.
    dynamic_array<Vector3f> rays;
    rays.resize_initialized(data.positions.size(), Vector3f(0, 0, 0));
    struct HullFace
    {
        int corners[3];
        int innerCell, innerCorner;
    };
    std::vector<HullFace> hull;
    for (const auto& [face, users] : faces)
    {
        // A triangle with two users lies between two cells; a single user puts it on the boundary.
        if (users.size() != 1)
            continue;
        const auto [c, k] = users[0];
        HullFace h{{face[0], face[1], face[2]}, c, k};
        const Vector3f& A = data.positions[h.corners[0]];
        Vector3f n = Cross(data.positions[h.corners[2]] - A, data.positions[h.corners[1]] - A);
        // A minus the cell's fourth corner points out of the cell, so a negative dot means the
        // normal points inwards. Swapping two corners reverses the winding, which gives
        // MakeOuterCell the order it requires.
        if (Dot(n, A - data.positions[inner[c][k]]) < 0.0f)
        {
            std::swap(h.corners[1], h.corners[2]);
            n = -n;
        }
        // Unit length makes a face count the same whatever its area. In a single cube, corner
        // (1,0,0) has two triangles on the x side and one on each of the other two, so its ray
        // follows (2, -1, -1).
        n = Normalize(n);
        for (int corner : h.corners)
            rays[corner] += n;
        hull.push_back(h);
    }
    // Probes inside the grid touch no boundary face; their zero ray is left alone because it
    // cannot be normalized.
    for (Vector3f& ray : rays)
        if (SqrMagnitude(ray) > 0.0f)
            ray = Normalize(ray);

    const int innerCount = int(inner.size());
    for (const auto& corners : inner)
        data.tetrahedralization.tetrahedra.push_back(
            MakeInnerCell(data.positions, corners[0], corners[1], corners[2], corners[3]));
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> hullEdges; // -> (outer cell, opposite corner)
    for (int h = 0; h < int(hull.size()); ++h)
    {
        const HullFace& face = hull[h];
        Tetrahedron outer = MakeOuterCell(data.positions, rays, face.corners[0], face.corners[1], face.corners[2]);
        // Slot 3 of an outer cell leads back inside. Slots 0-2 are filled from hullEdges once all
        // outer cells exist.
        outer.neighbors[3] = face.innerCell;
        data.tetrahedralization.tetrahedra[face.innerCell].neighbors[face.innerCorner] = innerCount + h;
        data.tetrahedralization.tetrahedra.push_back(outer);
        for (int k = 0; k < 3; ++k)
        {
            // The edge opposite corner k, keyed with the smaller index first so that both
            // triangles sharing it meet under one key.
            const int a = face.corners[(k + 1) % 3], b = face.corners[(k + 2) % 3];
            hullEdges[{std::min(a, b), std::max(a, b)}].push_back({innerCount + h, k});
        }
    }
    for (const auto& [face, users] : faces)
        if (users.size() == 2)
        {
            data.tetrahedralization.tetrahedra[users[0].first].neighbors[users[0].second] = users[1].first;
            data.tetrahedralization.tetrahedra[users[1].first].neighbors[users[1].second] = users[0].first;
        }
    for (const auto& [edge, users] : hullEdges)
        if (users.size() == 2)
        {
            data.tetrahedralization.tetrahedra[users[0].first].neighbors[users[0].second] = users[1].first;
            data.tetrahedralization.tetrahedra[users[1].first].neighbors[users[1].second] = users[0].first;
        }
    data.tetrahedralization.hullRays = rays;
    return data;
}
