#pragma once
// Plain value types and the numeric flags of the 3D physics kit. The flag
// values are fixed: callers store and combine them as numbers.
// Threading: values only.
#include <cstdint>

namespace physics3d
{
constexpr uint32_t kKitVersion = 0x03030100;

struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Quat  // unit quaternion (x, y, z, w)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

struct Pose  // rotation then translation
{
    Quat q;
    Vec3 p;
};

struct ToleranceScale
{
    float length = 1.0f;   // metres
    float mass = 1000.0f;  // kilograms
    float speed = 10.0f;   // metres per second
};

// Four words every shape carries for the filter shader and for queries.
struct FilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};

// Pair flags the filter shader writes for a new shape pair.
enum PairFlag : uint16_t
{
    kPairSolveContact = 0x1,
    kPairNotifyTouchFound = 0x4,
    kPairNotifyTouchPersists = 0x8,
    kPairNotifyTouchLost = 0x10,
    kPairNotifyContactPoints = 0x200,
    kPairDetectDiscreteContact = 0x400,
    kPairDetectCcdContact = 0x800,
};

// What the filter shader answers for a pair.
enum FilterFlag : uint16_t
{
    kFilterDefault = 0,
    kFilterSuppress = 2,  // the pair never collides nor reports
};

// Filter-object attributes handed to the shader.
enum FilterObjectAttribute : uint32_t
{
    kFilterObjectStatic = 0,
    kFilterObjectDynamic = 1,
    kFilterObjectKinematic = 0x10,
    kFilterObjectTrigger = 0x20,
};

enum ShapeFlag : uint8_t
{
    kShapeSimulation = 1,
    kShapeSceneQuery = 2,
    kShapeTrigger = 4,
    kShapeVisualization = 8,
};

enum SceneFlag : uint32_t
{
    kSceneEnableCcd = 4,
    kSceneAdaptiveForce = 16,
};

enum ActorFlag : uint8_t
{
    kActorDisableGravity = 2,
    // A dynamic actor's falling asleep and waking are reported (onSleep,
    // onWake); without the flag its sleep is not watched at all.
    kActorSendSleepNotifies = 4,
};

enum RigidBodyFlag : uint8_t
{
    kRigidBodyKinematic = 1,
    kRigidBodyEnableCcd = 4,
};

enum ActorTypeFlag : uint32_t
{
    kActorTypeStatic = 1,
    kActorTypeDynamic = 2,
};

enum ForceMode : int32_t
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 3,
};

enum CombineMode : int32_t
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};

// Codes of ErrorCallback::reportError.
enum ErrorCode : int32_t
{
    kErrorDebugInfo = 1,
    kErrorDebugWarning = 2,
    kErrorInvalidParameter = 4,
    kErrorInvalidOperation = 8,
    kErrorOutOfMemory = 16,
    kErrorInternal = 32,
    kErrorAbort = 64,
    kErrorPerfWarning = 128,
};

enum GeometryType : int32_t
{
    kGeometrySphere = 0,
    kGeometryCapsule = 2,  // along the local X axis
    kGeometryBox = 3,
    kGeometryConvexMesh = 4,
    kGeometryTriangleMesh = 5,
    kGeometryHeightField = 6,
};

class ConvexMesh;
class TriangleMesh;
class HeightField;

// A shape's geometry. Mesh kinds reference a kit mesh (shared by every
// shape that uses it; each shape holds a reference while it lives) under a
// per-shape scale; a height field's samples lie at (row x rowScale,
// height x heightScale, column x columnScale) in the shape's frame.
struct Geometry
{
    GeometryType type = kGeometryBox;
    Vec3 halfExtents;          // box, metres, > 0
    float radius = 0.0f;       // sphere and capsule, metres, > 0
    float halfHeight = 0.0f;   // capsule: half the cylinder length, metres, >= 0
    Vec3 meshScale{1.0f, 1.0f, 1.0f};  // convex and triangle meshes: finite, non-zero
    ConvexMesh* convexMesh = nullptr;
    TriangleMesh* triangleMesh = nullptr;
    HeightField* heightField = nullptr;
    float heightScale = 1.0f;  // metres per height unit, > 0
    float rowScale = 1.0f;     // metres between rows (x), finite, non-zero
    float columnScale = 1.0f;  // metres between columns (z), finite, non-zero

    static Geometry Box(Vec3 halfExtents) { Geometry g; g.type = kGeometryBox; g.halfExtents = halfExtents; return g; }
    static Geometry Sphere(float radius) { Geometry g; g.type = kGeometrySphere; g.radius = radius; return g; }
    static Geometry Capsule(float radius, float halfHeight)
    {
        Geometry g; g.type = kGeometryCapsule; g.radius = radius; g.halfHeight = halfHeight; return g;
    }
    static Geometry Convex(ConvexMesh* mesh, Vec3 scale)
    {
        Geometry g; g.type = kGeometryConvexMesh; g.convexMesh = mesh; g.meshScale = scale; return g;
    }
    static Geometry Triangles(TriangleMesh* mesh, Vec3 scale)
    {
        Geometry g; g.type = kGeometryTriangleMesh; g.triangleMesh = mesh; g.meshScale = scale; return g;
    }
    static Geometry Heights(HeightField* field, float heightScale, float rowScale, float columnScale)
    {
        Geometry g; g.type = kGeometryHeightField; g.heightField = field;
        g.heightScale = heightScale; g.rowScale = rowScale; g.columnScale = columnScale; return g;
    }
};
} // namespace physics3d
