#pragma once
// A kinematic capsule moved through its scene by sweeps (collide and slide),
// the kit's character controller. It stands upright along +Y, keeps a skin
// of contactOffset between itself and what it touches, climbs obstacles up
// to stepOffset high, refuses surfaces steeper than the slope limit and
// reports every shape or controller it touches during a move (once per move
// each) to the description's hit report.
//
// A move runs three passes: up (the displacement's upward component plus
// the step height when the displacement moves sideways), sides (the
// sideways component, sliding along what it meets as along an upright
// wall) and down (the downward component plus the step height taken). When
// the down pass ends above the starting height on something higher than
// stepOffset over the capsule's foot, or on a surface too steep to walk (the
// face under the touch, not the touch's own normal on an edge), the move is
// run again without stepping. Before the passes, a capsule that starts
// inside something is pushed out of it.
//
// Made by a ControllerManager, which owns it; the controller's kinematic
// actor with its one capsule shape is in the manager's scene while the
// controller lives. Threading: main thread, not during a simulate/fetch
// window; callbacks run inside move on the calling thread.
#include <cstdint>
#include <vector>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Physics3DTypes.h"
#include "Kits/Physics3D/SceneQuery.h"

namespace physics3d
{
class CapsuleController;
class ControllerManager;
class Material;
class RigidDynamic;
class Shape;

// Where a move ended up touching (bits of move's answer).
enum ControllerCollisionFlag : uint32_t
{
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4,
};

struct ExtendedVec3  // a world position in double precision
{
    double x = 0.0, y = 0.0, z = 0.0;
};

// A touch during a move: where (world), the surface normal there, and the
// direction (unit) and length of the pass that touched it.
struct ControllerHit
{
    CapsuleController* controller = nullptr;
    ExtendedVec3 worldPos;
    Vec3 worldNormal;
    Vec3 dir;
    float length = 0.0f;
};

struct ControllerShapeHit : ControllerHit
{
    Shape* shape = nullptr;
    RigidActor* actor = nullptr;
};

struct ControllersHit : ControllerHit
{
    CapsuleController* other = nullptr;
};

// Called after the move has placed the controller, once for each shape or
// controller it touched, in the order they were first touched; a report
// must not release controllers, actors or shapes. Obstacles are not
// supported by this kit: onObstacleHit is never called.
class UserControllerHitReport
{
public:
    virtual ~UserControllerHitReport() = default;
    virtual void onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const ControllersHit& hit) = 0;
    virtual void onObstacleHit(const ControllerHit& hit) = 0;
};

// Whether two controllers collide (asked for every other controller a move meets).
class ControllerFilterCallback
{
public:
    virtual ~ControllerFilterCallback() = default;
    virtual bool filter(const CapsuleController& a, const CapsuleController& b) = 0;
};

// What a move collides with: shapes of other actors pass the query flags
// (static, dynamic) and, with kQueryPrefilter and a callback, its preFilter
// (given filterData) before the sweep and, with kQueryPostfilter, its
// postFilter after it; none drops the shape, touch and block both stop the
// capsule. Other controllers pass the controller filter (all collide
// without one).
struct ControllerFilters
{
    const FilterData* filterData = nullptr;  // null: zero words
    QueryFilterCallback* filterCallback = nullptr;
    uint16_t filterFlags = kQueryStatic | kQueryDynamic | kQueryPrefilter;
    ControllerFilterCallback* cctFilterCallback = nullptr;
};

struct CapsuleControllerDesc
{
    ExtendedVec3 position;                // capsule centre, world
    Vec3 upDirection{0.0f, 1.0f, 0.0f};   // only +Y is supported
    float slopeLimit = 0.707f;            // cosine of the steepest walkable slope, [0, 1]; 0 walks anything
    float invisibleWallHeight = 0.0f;     // must be 0 (not supported)
    float maxJumpHeight = 0.0f;           // must be 0 (not supported)
    float contactOffset = 0.1f;           // skin, metres, > 0
    float stepOffset = 0.5f;              // metres, >= 0
    float density = 10.0f;                // kinematic actor's density, kg/m^3, > 0
    float scaleCoeff = 0.8f;              // kinematic shape's size over the capsule's, (0, 1]
    float volumeGrowth = 1.5f;            // >= 1 (the gathering volume around a move)
    UserControllerHitReport* reportCallback = nullptr;
    int32_t nonWalkableMode = 0;          // 0: prevent climbing (the only mode)
    Material* material = nullptr;         // required
    void* userData = nullptr;
    float radius = 0.0f;                  // metres, > 0
    float height = 0.0f;                  // cylinder length between the caps, metres, > 0
    int32_t climbingMode = 1;             // 1: constrained to the capsule's height (the only mode)
    bool isValid() const;
};

class CapsuleController : public KitObject
{
public:
    RigidDynamic* getActor() const { return m_Actor; }
    ExtendedVec3 getPosition() const { return m_Position; }
    // Teleports the centre (no sweep). False (reported) when not finite.
    bool setPosition(const ExtendedVec3& position);
    // Moves by a world displacement: answers the ControllerCollisionFlag
    // bits of the passes that touched something. A displacement shorter than
    // minDistance, or not finite (reported), does nothing and answers 0.
    // elapsedTime (seconds, >= 0) is kept as the last one passed.
    uint32_t move(const Vec3& displacement, float minDistance, float elapsedTime, const ControllerFilters& filters);
    float getLastElapsedTime() const { return m_LastElapsedTime; }
    uint32_t getCollisionFlags() const { return m_CollisionFlags; }

    float getRadius() const { return m_Radius; }
    bool setRadius(float radius);  // > 0 and finite, else false (reported)
    float getHeight() const { return m_Height; }
    bool setHeight(float height);  // > 0 and finite, else false (reported)
    float getStepOffset() const { return m_StepOffset; }
    float getSlopeLimit() const { return m_SlopeLimit; }
    float getContactOffset() const { return m_ContactOffset; }
    ControllerManager& getManager() const { return m_Manager; }

    // Removes the controller and its actor from the scene and frees them.
    void release();
    void* userData = nullptr;

private:
    friend class ControllerManager;
    CapsuleController(ControllerManager& manager, const CapsuleControllerDesc& desc, RigidDynamic& actor);
    ~CapsuleController() = default;
    struct Candidate;
    struct SweepHit;
    struct PendingHit;
    struct MoveState;
    bool isWalkable(const Vec3& normal) const;
    void gatherCandidates(MoveState& state, const Vec3& displacement) const;
    void addControllerCandidate(MoveState& state, CapsuleController& other) const;
    void addShapeCandidates(MoveState& state, RigidActor& actor) const;
    bool sweep(MoveState& state, const Vec3& motion, SweepHit& hit) const;
    void remember(MoveState& state, const SweepHit& hit, const Vec3& motion) const;
    // Sweeps the whole motion, stopping at what it hits (then adding flag);
    // answers the distance travelled.
    float moveStraight(MoveState& state, const Vec3& motion, uint32_t flag, SweepHit* touched) const;
    void slideSideways(MoveState& state, Vec3 motion) const;
    static Vec3 SurfaceNormal(const SweepHit& hit, const Vec3& centre);
    // False when the passes stepped onto a surface too steep to walk.
    bool runPasses(MoveState& state, const Vec3& displacement, float stepUp) const;
    void recoverFromOverlaps(MoveState& state) const;
    void report(const PendingHit& pending);
    void placeActor();
    bool setSize(float& size, float value, const char* refusal);
    void applyGeometry();

    ControllerManager& m_Manager;
    RigidDynamic* m_Actor;
    Shape* m_Shape;
    ExtendedVec3 m_Position;
    UserControllerHitReport* m_Report;
    float m_Radius;         // metres
    float m_Height;         // metres, between the caps
    float m_ContactOffset;  // metres
    float m_StepOffset;     // metres
    float m_SlopeLimit;     // cosine
    float m_ScaleCoeff;
    float m_VolumeGrowth;
    float m_LastElapsedTime = 0.0f;  // seconds
    uint32_t m_CollisionFlags = 0;
};
} // namespace physics3d
