#pragma once
// The quads of the particle renderer's four quad modes: per particle four
// corners of 52 bytes, with the particle's render colour, the corner's UV of
// its texture-sheet frame and, in the tangent, the corner's UV of the next
// frame and the blend towards it (the particle shader mixes the two).
// ParticleQuadWriter takes everything that is the same for a whole draw
// (camera axes, the size limit, the sheet, the axes of the flat modes and
// the normal bend) once, then writes particles straight into chunk memory.
//
// Threading: any thread; the writer only reads its inputs.

#include <cstddef>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTypes.h"

class ParticleBuffer;
struct ParticleRenderArrays;

enum ParticleRenderMode : SInt32
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontalBillboard = 2,
    kParticleRenderVerticalBillboard = 3,
    kParticleRenderMesh = 4,
};

// The vertex of the quad modes: the default single-stream layout of
// position, normal, colour, uv 0 and tangent (channel mask 0x8F).
struct ParticleVertex
{
    Vector3f position;  // world space
    Vector3f normal;    // not normalized
    ColorRGBA32 color;
    Vector2f uv;
    Vector4f tangent;   // next frame's uv (x, y), blend (z), 0
};
static_assert(sizeof(ParticleVertex) == 52, "a particle vertex is 52 bytes");

// What a draw needs of the current camera.
struct ParticleRenderCamera
{
    Matrix4x4f view;                  // world to camera (the device's)
    float farPlaneWorldWidth = 0.0f;  // width of the pixel rectangle at the far plane
    float farClip = 1000.0f;
    bool orthographic = false;
    Vector3f velocity = Vector3f::zero;  // world units per second
};

// The renderer's stored settings the quads depend on.
struct ParticleQuadSettings
{
    SInt32 renderMode = kParticleRenderBillboard;
    float maxParticleSize = 0.5f;      // largest on-screen size, of the viewport width
    float cameraVelocityScale = 0.0f;  // stretched: share of the camera velocity taken off
    float velocityScale = 0.0f;        // stretched: length per unit of speed
    float lengthScale = 2.0f;          // stretched: length per unit of size
    float normalDirection = 1.0f;      // 0: normals point out from the centre; 1: at the camera
};

class ParticleQuadWriter
{
public:
    // `world` carries the buffer's positions into world space. A sheet
    // animated one row at a time (`sheetRows`) blends a row's last tile
    // towards that row's first, not towards the next row.
    ParticleQuadWriter(const ParticleQuadSettings& settings, const ParticleRenderCamera& camera,
                       const Matrix4x4f& world, int tilesX, int tilesY, bool sheetRows = false);

    // The size of a particle at `position` (buffer space) after the limit:
    // no larger than maxParticleSize of the view's width at its depth.
    float LimitSize(float size, const Vector3f& position) const;
    // Four corners per particle of [from, to) at `out` (4 x (to - from)).
    void Write(const ParticleBuffer& buffer, const ParticleRenderArrays& arrays, size_t from, size_t to,
               ParticleVertex* out) const;

private:
    struct SheetCorners
    {
        Vector2f current[4];
        Vector2f next[4];
        float blend;
    };
    void SheetFrame(float sheetFrame, SheetCorners& out) const;
    int NextSheetTile(int tile) const;
    template<class Offsets>
    void WriteCorners(const ParticleBuffer& buffer, const ParticleRenderArrays& arrays, size_t from, size_t to,
                      ParticleVertex* out, Offsets offsets) const;

    ParticleQuadSettings m_Settings;
    Matrix4x4f m_World;
    bool m_WorldIsIdentity;              // world-space buffers skip the transform
    Matrix4x4f m_ViewWorld;              // view x world
    Vector3f m_Right, m_Up;              // camera axes in world space
    Matrix4x4f m_CameraToWorld;
    Vector3f m_CameraVelocity;           // camera space
    float m_SizeConstant = 0.0f;         // limit = constant + slope x depth
    float m_SizeSlope = 0.0f;
    int m_TilesX = 1, m_TilesY = 1;
    bool m_SheetRows = false;            // the sequence a tile steps through is its row
    Vector3f m_AxisA, m_AxisB;           // flat modes, world space
    float m_NormalScale = 0.0f;          // of the corner offset
    Vector3f m_NormalOffset;             // added to every normal
};
