#pragma once
// The 2D world library's base settings: the solver's tunable globals, the
// fixed tolerances and limits, the C-heap allocation it uses and its log.
//
// The library is single-threaded and includes no engine header. The tunables
// are process-wide globals rather than constants: the 2D physics settings
// write them each time they are applied and the library reads them at the
// moment of use, so a change takes effect at the next step. Their initial
// values below hold only until the settings are first applied (note that the
// initial b2MaxRotation, 50 pi, differs from the settings' default of 2 pi).

#include <cassert>
#include <cstddef>
#include <cstdint>

#define b2Assert(condition) assert(condition)

// Tunables (radians for angles).
extern float b2PolygonRadius;         // collision skin of polygon, edge and chain shapes
extern float b2VelocityThreshold;     // approaching normal speed below which restitution is ignored
extern float b2MaxLinearCorrection;   // largest position correction per contact or joint iteration
extern float b2MaxAngularCorrection;  // largest angular correction per joint iteration
extern float b2MaxTranslation;        // largest translation of a body per step (or sub-step)
extern float b2MaxTranslationSquared;
extern float b2MaxRotation;           // largest rotation of a body per step (or sub-step)
extern float b2MaxRotationSquared;
extern float b2Baumgarte;             // fraction of penetration corrected per position iteration
extern float b2ToiBaumgarte;          // the same in time-of-impact solving
extern float b2TimeToSleep;           // seconds an island must rest before it sleeps
extern float b2LinearSleepTolerance;  // linear speed counted as resting
extern float b2AngularSleepTolerance; // angular speed counted as resting

// Fixed tolerances and limits.
constexpr float b2_epsilon = 1.1920929e-7f;        // smallest length that is normalised
constexpr float b2_pi = 3.1415927f;
constexpr float b2_twoPi = 6.2831855f;
constexpr float b2LinearSlop = 0.005f;             // position tolerance; time-of-impact target; welding
constexpr float b2AngularSlop = 0.03490659f;       // 2 degrees
constexpr float b2AabbExtension = 0.1f;            // margin of the broad phase's fat boxes
constexpr float b2AabbMultiplier = 2.0f;           // displacement look-ahead of moved fat boxes
constexpr int b2MaxPolygonVertices = 8;
constexpr int b2MaxManifoldPoints = 2;
constexpr int b2MaxSubSteps = 8;                   // time-of-impact events per contact per step
constexpr int b2MaxToiContacts = 32;

// The library allocates from the C heap directly, not through the engine's
// labelled memory manager.
void* b2Alloc(size_t size);
void b2Free(void* memory);

// Formatted text to the standard output.
void b2Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
