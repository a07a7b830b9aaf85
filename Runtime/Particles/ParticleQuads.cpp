/*
 * Turns particles into camera-facing, axis-aligned or stretched quads, four vertices each. What a
 * whole draw shares is worked out once in the constructor; Write then picks the corner formula for
 * the render mode and hands it to WriteCorners, which runs it per particle and adds colour, normal
 * and UVs. Corner offsets from the centre serve twice, for the position and for the outward part
 * of the normal.
 */
#include "Runtime/Particles/ParticleQuads.h"

#include <cmath>

#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRenderArrays.h"

namespace ParticleQuadsDetail
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kBillboardCornerScale = 0.70710677f;  // a unit corner offset's share per axis
constexpr float kQuarterTurn = 0.7853981f;
const Vector2f kCornerUVs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};


Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}
} // namespace ParticleQuadsDetail

namespace PQ = ParticleQuadsDetail;

ParticleQuadWriter::ParticleQuadWriter(const ParticleQuadSettings& settings, const ParticleRenderCamera& camera,
                                       const Matrix4x4f& world, int tilesX, int tilesY, bool sheetRows)
    : m_Settings(settings), m_World(world), m_WorldIsIdentity(world.IsIdentity(0.0f)), m_TilesX(tilesX),
      m_TilesY(tilesY), m_SheetRows(sheetRows)
{
    const Matrix4x4f& view = camera.view;
    m_ViewWorld = PQ::Multiply(view, world);
    Matrix4x4f::InvertFull(view, m_CameraToWorld);
    m_Right = m_CameraToWorld.GetAxis(0);
    m_Up = m_CameraToWorld.GetAxis(1);
    // Kept in camera space because the stretched mode subtracts it from particle velocities
    // already taken there.
    m_CameraVelocity = view.MultiplyVector3(camera.velocity);

    // The size limit grows linearly with distance in perspective and is constant in an
    // orthographic view. Visible depths are negative in camera space, hence the negative slope:
    // with a far plane 1000 wide at 1000 and a maximum of 0.5, the slope is -0.5, and depth -10
    // allows a size of 5.
    const float largest = camera.farPlaneWorldWidth * settings.maxParticleSize;
    if (camera.orthographic)
        m_SizeConstant = largest;
    else
        m_SizeSlope = -largest / camera.farClip;

    const int mode = settings.renderMode;
    // These axes serve the horizontal mode; their cross product is +Y, so the facing below points
    // up. Swapping them would turn the normals down.
    m_AxisA = Vector3f(-1, 0, 0);
    m_AxisB = Vector3f::zAxis;
    if (mode == kParticleRenderVerticalBillboard)
    {
        // Square to the camera: across the up axis and the camera's back
        // axis in world space (the view's third row). The view's third
        // column matches it only while the view's rotation is symmetric (a
        // turn about one axis); a camera turned about two left the quad askew.
        m_AxisB = Vector3f::yAxis;
        m_AxisA = NormalizeSafe(Cross(Vector3f::yAxis, m_CameraToWorld.GetAxis(2)));
    }

    // At normalDirection 0 the angle is 0, leaving only the corner offset; at 1 it is 90 degrees,
    // leaving only the facing direction.
    const float bend = settings.normalDirection * 90.0f * PQ::kDegreesToRadians;
    // Billboard offsets are half a diagonal long, 0.7071 x size. The factor brings them to 0.5 x
    // size, the length the other modes' offsets already have.
    m_NormalScale = std::cos(bend) * (mode == kParticleRenderBillboard ? PQ::kBillboardCornerScale : 1.0f);
    // A camera-facing quad faces the camera's back axis; an axis-aligned quad
    // faces across its two world axes (up for a horizontal quad, toward the
    // camera for a vertical one), whichever way the camera looks.
    const bool axisAligned = mode == kParticleRenderHorizontalBillboard || mode == kParticleRenderVerticalBillboard;
    const Vector3f facing = axisAligned ? NormalizeSafe(Cross(m_AxisA, m_AxisB)) : m_CameraToWorld.GetAxis(2);
    m_NormalOffset = facing * std::sin(bend);
}

float ParticleQuadWriter::LimitSize(float size, const Vector3f& position) const
{
    const Matrix4x4f& m = m_ViewWorld;
    const float depth = m[2] * position.x + m[6] * position.y + m[10] * position.z + m[14];
    const float limit = m_SizeConstant + m_SizeSlope * depth;
    // A point behind a perspective camera has positive depth and so a negative limit, which is
    // ignored: the size comes back unchanged.
    return limit >= 0.0f && limit < size ? limit : size;
}

// Needs sheetFrame in [0, 1). On a 4 x 2 sheet 0.7 gives f = 5.6, so tile 5 is blended 0.6 towards
// tile 6. Tile 5 is column 1 of row 1; rows count down from the top while v grows upward, so its
// bottom is 0 and its left edge 0.25.
void ParticleQuadWriter::SheetFrame(float sheetFrame, SheetCorners& out) const
{
    const float frames = float(m_TilesX * m_TilesY);
    const float f = frames * sheetFrame;
    const int k = int(f);
    out.blend = f - float(k);
    const float width = 1.0f / float(m_TilesX), height = 1.0f / float(m_TilesY);
    auto corners = [&](int frame, Vector2f (&uv)[4]) {
        const float left = float(frame % m_TilesX) * width;
        const float bottom = (1.0f - height) - float(frame / m_TilesX) * height;
        const float right = left + width, top = bottom + height;
        uv[0] = Vector2f(left, top);
        uv[1] = Vector2f(right, top);
        uv[2] = Vector2f(right, bottom);
        uv[3] = Vector2f(left, bottom);
    };
    corners(k, out.current);
    corners(NextSheetTile(k), out.next);
}

// On a 4 x 2 sheet, tile 3 leads to 0 by rows and to 4 otherwise; tile 7 leads to 4 by rows and to
// 0 otherwise.
int ParticleQuadWriter::NextSheetTile(int tile) const
{
    // The last tile of a sequence blends towards its first: past the end the
    // next tile would lie off the sheet (or, for one row, on another row).
    if (m_SheetRows)
        return tile % m_TilesX == m_TilesX - 1 ? tile + 1 - m_TilesX : tile + 1;
    return tile + 1 == m_TilesX * m_TilesY ? 0 : tile + 1;
}

// Particles are read from index `from`, but output starts at `out` itself, so a range can go to
// the start of its own chunk.
template<class Offsets>
void ParticleQuadWriter::WriteCorners(const ParticleBuffer& buffer, const ParticleRenderArrays& arrays, size_t from,
                                      size_t to, ParticleVertex* out, Offsets offsets) const
{
    const bool sheet = !arrays.sheetFrame.empty();
    SheetCorners uv;
    // Without a sheet these full-texture UVs hold for the whole loop; equal current and next
    // corners with blend 0 make the frame mix change nothing.
    for (int c = 0; c < 4; ++c)
        uv.current[c] = uv.next[c] = PQ::kCornerUVs[c];
    uv.blend = 0.0f;
    for (size_t i = from; i < to; ++i, out += 4)
    {
        const Vector3f& p = buffer.position[i];
        const Vector3f head = m_WorldIsIdentity ? p : m_World.MultiplyPoint3(p);
        Vector3f corner[4], offset[4];
        // The limit takes the untransformed position, since m_ViewWorld already includes the world
        // matrix; passing head would apply it twice.
        offsets(i, p, head, LimitSize(arrays.size[i], p), corner, offset);
        if (sheet)
            SheetFrame(arrays.sheetFrame[i], uv);
        const ColorRGBA32 color = arrays.color[i];
        for (int c = 0; c < 4; ++c)
        {
            ParticleVertex& v = out[c];
            v.position = corner[c];
            v.normal = offset[c] * m_NormalScale + m_NormalOffset;
            v.color = color;
            v.uv = uv.current[c];
            v.tangent = Vector4f(uv.next[c].x, uv.next[c].y, uv.blend, 0.0f);
        }
    }
}

void ParticleQuadWriter::Write(const ParticleBuffer& buffer, const ParticleRenderArrays& arrays, size_t from,
                               size_t to, ParticleVertex* out) const
{
    // Opposite corners mirror each other through the centre, so a formula supplies only offsets 0
    // and 1.
    auto around = [](const Vector3f& head, Vector3f (&corner)[4], Vector3f (&offset)[4]) {
        offset[2] = -offset[0];
        offset[3] = -offset[1];
        for (int c = 0; c < 4; ++c)
            corner[c] = head + offset[c];
    };
    switch (m_Settings.renderMode)
    {
    case kParticleRenderBillboard:
        WriteCorners(buffer, arrays, from, to, out,
                     [&](size_t i, const Vector3f&, const Vector3f& head, float size, Vector3f (&corner)[4],
                         Vector3f (&offset)[4]) {
                         // At rotation 0, s is 0 and k is h, which puts corner 0 at the upper left
                         // and corner 1 at the upper right, matching kCornerUVs. A positive angle
                         // in radians turns the quad clockwise as the camera sees it.
                         const float h = size * 0.5f, r = buffer.rotation[i];
                         const float s = h * std::sin(r), k = h * std::cos(r);
                         offset[0] = m_Right * (s - k) + m_Up * (s + k);
                         offset[1] = m_Right * (s + k) + m_Up * (k - s);
                         around(head, corner, offset);
                     });
        break;
    case kParticleRenderHorizontalBillboard:
    case kParticleRenderVerticalBillboard:
        WriteCorners(buffer, arrays, from, to, out,
                     [&](size_t i, const Vector3f&, const Vector3f& head, float size, Vector3f (&corner)[4],
                         Vector3f (&offset)[4]) {
                         // The extra 45 degrees makes the edges parallel to the two axes at
                         // rotation 0: size 2 gives z = w = 0.7071.
                         const float angle = buffer.rotation[i] + PQ::kQuarterTurn;
                         const float z = size * 0.5f * std::cos(angle), w = size * 0.5f * std::sin(angle);
                         offset[0] = m_AxisA * z + m_AxisB * w;
                         offset[1] = m_AxisB * z - m_AxisA * w;
                         around(head, corner, offset);
                     });
        break;
    case kParticleRenderStretched:
        WriteCorners(buffer, arrays, from, to, out,
                     [&](size_t i, const Vector3f& p, const Vector3f& head, float size, Vector3f (&corner)[4],
                         Vector3f (&offset)[4]) {
                         const Vector3f v = buffer.velocity[i] + buffer.animatedVelocity[i];
                         const Vector3f vc = m_ViewWorld.MultiplyVector3(v) -
                                             m_CameraVelocity * m_Settings.cameraVelocityScale;
                         const float speedSquared = SqrMagnitude(vc);
                         Vector3f tail = head, o = m_Right * (size * 0.5f);
                         // Guards the division by speed. Below it the tail stays on the head,
                         // giving a quad without area.
                         if (speedSquared > 1e-5f)
                         {
                             const Vector3f P = m_ViewWorld.MultiplyPoint3(p);
                             // A time to look back along the velocity, making the length speed x
                             // velocityScale + size x lengthScale. Speed 4, scales 0.1 and 2 and
                             // size 0.5 give g = 0.35 and length 1.4. The length uses the
                             // unlimited size; only the width is limited.
                             const float g = m_Settings.velocityScale +
                                             m_Settings.lengthScale * arrays.size[i] / std::sqrt(speedSquared);
                             const Vector3f T = P - vc * g;
                             // The x and y of the cross product of T and P, which is perpendicular
                             // to the plane through the camera and the streak. The width therefore
                             // runs across the streak as seen in perspective.
                             float qx = P.z * T.y - P.y * T.z, qy = P.x * T.z - P.z * T.x;
                             const float q = std::sqrt(qx * qx + qy * qy);
                             // q is 0 when the streak points straight at the camera; the width
                             // then becomes zero instead of NaN.
                             qx = q > 0.0f ? qx / q : 0.0f;
                             qy = q > 0.0f ? qy / q : 0.0f;
                             o = (m_Right * qx + m_Up * qy) * (size * 0.5f);
                             tail = m_CameraToWorld.MultiplyPoint3(T);
                         }
                         // With this order u runs from head to tail and v across the width.
                         corner[0] = head + o;
                         corner[1] = tail + o;
                         corner[2] = tail - o;
                         corner[3] = head - o;
                         offset[0] = offset[1] = o;
                         offset[2] = offset[3] = -o;
                     });
        break;
    // Mesh mode and unknown values end here with `out` untouched.
    default:
        break;
    }
}
