/*
 * Answers which component classes a class requires, which it conflicts with and whether a game
 * object may hold several of it. The rules are constant tables of class IDs. The first query
 * expands the requirement and conflict rules over derived classes into maps behind gTables, and
 * also installs the rule callbacks for game objects; later queries are plain lookups. Creation and
 * destruction of the tables are registered with the engine's static initialisation and cleanup.
 */
#include "Runtime/Player/GameObjects/ComponentRequirements.h"

#include <map>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
// Class IDs of the rules. Classes that this build does not register are
// listed all the same: their rules simply never match.
enum RuleClassID : int
{
    kRenderer = 25, kMeshFilter = 33, kParticleAnimator = 12, kEllipsoidParticleEmitter = 15,
    kWorldParticleCollider = 76, kParticleSystem = 198, kParticleSystemRenderer = 199, kCamera = 20,
    kLight = 108, kSpriteRenderer = 212, kRigidbody = 54, kRigidbody2D = 50, kCollider2D = 53,
    kJoint2D = 230, kConstantForce2D = 247, kGUIElement = 133, kAudioSource = 82, kAudioListener = 81,
    kAudioReverbZone = 167, kAudioLowPassFilter = 169, kAudioEchoFilter = 168, kAudioDistortionFilter = 170,
    kAudioReverbFilter = 164, kAudioHighPassFilter = 165, kAudioChorusFilter = 166, kAudioBehaviour = 180,
    kTextMesh = 102, kMeshRenderer = 23, kCollider = 56, kJoint = 57, kConstantForce = 75, kFlareLayer = 124,
    kGUILayer = 92, kHalo = 122, kCanvas = 223, kCloth = 183, kSkinnedMeshRenderer = 137,
    kPhysicsUpdateBehaviour2D = 246, kEffector2D = 248, kTransform = 4, kRectTransform = 224,
};

// Pairs of {class, class it requires}. Several rows for one class add up: kJoint2D needs both
// kTransform and kRigidbody2D. Only direct requirements are listed, so kFlareLayer names kCamera
// but not the kTransform that kCamera needs in turn.
const int kRequirements[][2] = {
    {kRenderer, kTransform}, {kMeshFilter, kTransform}, {kParticleAnimator, kTransform},
    {kEllipsoidParticleEmitter, kTransform}, {kWorldParticleCollider, kTransform}, {kParticleSystem, kTransform},
    {kParticleSystemRenderer, kTransform}, {kCamera, kTransform}, {kLight, kTransform},
    {kSpriteRenderer, kTransform}, {kRigidbody, kTransform}, {kRigidbody2D, kTransform},
    {kCollider2D, kTransform}, {kJoint2D, kTransform}, {kJoint2D, kRigidbody2D}, {kConstantForce2D, kRigidbody2D},
    {kGUIElement, kTransform}, {kAudioSource, kTransform}, {kAudioListener, kTransform},
    {kAudioReverbZone, kTransform}, {kAudioLowPassFilter, kAudioBehaviour}, {kAudioEchoFilter, kAudioBehaviour},
    {kAudioDistortionFilter, kAudioBehaviour}, {kAudioReverbFilter, kAudioBehaviour},
    {kAudioHighPassFilter, kAudioBehaviour}, {kAudioChorusFilter, kAudioBehaviour}, {kTextMesh, kTransform},
    {kTextMesh, kMeshRenderer}, {kCollider, kTransform}, {kJoint, kRigidbody}, {kConstantForce, kRigidbody},
    {kFlareLayer, kCamera}, {kGUILayer, kCamera}, {kHalo, kTransform}, {kCanvas, kRectTransform},
    {kCloth, kTransform}, {kCloth, kSkinnedMeshRenderer},
};

// Registered in this direction only: the table is not symmetric.
struct ConflictRow
{
    int classID;
    std::vector<int> conflicting;
};
// A conflict that has to be found from both sides needs a row on each. kEffector2D names
// kCollider, for example, while the kCollider row does not name kEffector2D. kEffector2D also
// names itself, which makes a second effector conflict with the first.
const ConflictRow kConflicts[] = {
    {kMeshFilter, {kTextMesh, kSpriteRenderer}},
    {kTextMesh, {kMeshFilter}},
    {kMeshRenderer, {kSpriteRenderer}},
    {kSpriteRenderer, {kMeshFilter, kMeshRenderer}},
    {kRigidbody, {kRigidbody2D, kCollider2D, kJoint2D}},
    {kCollider, {kRigidbody2D, kCollider2D, kJoint2D}},
    {kJoint, {kRigidbody2D, kCollider2D, kJoint2D}},
    {kConstantForce, {kRigidbody2D, kCollider2D, kJoint2D}},
    {kRigidbody2D, {kRigidbody, kCollider, kJoint, kConstantForce}},
    {kCollider2D, {kRigidbody, kCollider, kJoint, kConstantForce}},
    {kJoint2D, {kRigidbody, kCollider, kJoint, kConstantForce}},
    {kPhysicsUpdateBehaviour2D, {kRigidbody, kCollider, kJoint}},
    {kEffector2D, {kRigidbody, kCollider, kEffector2D}},
};

// These IDs are matched exactly. Unlike the two tables above, this one is not expanded over
// derived classes, so a new subclass needs its own entry even when its base is listed.
const int kMultipleAllowed[] = {
    231 /*SpringJoint2D*/, 232 /*DistanceJoint2D*/, 233 /*HingeJoint2D*/, 234 /*SliderJoint2D*/,
    235 /*WheelJoint2D*/, 247 /*ConstantForce2D*/, 59 /*HingeJoint*/, 138 /*FixedJoint*/, 144 /*CharacterJoint*/,
    153 /*ConfigurableJoint*/, 145 /*SpringJoint*/, 82 /*AudioSource*/, 191 /*OffMeshLink*/, 45 /*Skybox*/,
    114 /*MonoBehaviour*/, 148 /*NetworkView*/, 65 /*BoxCollider*/, 135 /*SphereCollider*/,
    136 /*CapsuleCollider*/, 64 /*MeshCollider*/, 58 /*CircleCollider2D*/, 61 /*BoxCollider2D*/,
    68 /*EdgeCollider2D*/, 60 /*PolygonCollider2D*/,
};

struct ComponentRequirementTables
{
    std::map<int, ClassIDSet> requirements;
    std::map<int, ClassIDSet> conflicts;
    ClassIDSet multipleAllowed;
    // Tells allocated tables from filled ones. CreateTables leaves this false, and the filling
    // waits for the first query because it walks the class registry.
    bool built = false;
};
// Owned here: null until CreateTables runs and again after DestroyTables.
ComponentRequirementTables* gTables = nullptr;

// Also reached from the first rule query when that comes before the
// runtime's initialisers: tables made then are kept.
void CreateTables(void*)
{
    if (!gTables)
        gTables = new ComponentRequirementTables();
}

void DestroyTables(void*)
{
    delete gTables;
    // Reset so that a later query allocates and fills new tables instead of using freed ones.
    // References handed out by the Find functions end with the old tables.
    gTables = nullptr;
}

// The variable exists for its initialiser, which registers the pair during static initialisation.
int gTablesRegistered = RegisterInitAndCleanupStatic(0, CreateTables, DestroyTables, 0, nullptr);

// Adds `added` to the set of `classID` and of every class derived from it.
void RegisterForDerivedClasses(std::map<int, ClassIDSet>& table, int classID, int added)
{
    // An undefined ID on either side drops the rule, so no entry is made under or for it.
    if (classID == kClassID_Undefined || added == kClassID_Undefined)
        return;
    std::vector<int> derived;
    // Only the side that owns the rule is expanded; `added` goes in as listed. The row {57, 54}
    // puts 54 into the set of every class found for 57, but adds no classes derived from 54.
    // Because the targets are sets, a rule that reaches a class twice leaves one entry.
    FindAllDerivedClasses(classID, derived, false);
    for (int subclass : derived)
        table[subclass].insert(added);
}

ComponentRequirementTables& GetTables()
{
    // Needed when a query comes before the registered initialiser, or after cleanup; otherwise it
    // changes nothing.
    CreateTables(nullptr);
    if (!gTables->built)
    {
        // Set before the work below, so a query made from within that work returns the tables as
        // they stand instead of starting the fill again.
        gTables->built = true;
        // The game object's own conflict query reads the same rules.
        InstallComponentRules();
        for (const auto& [classID, required] : kRequirements)
            RegisterForDerivedClasses(gTables->requirements, classID, required);
        for (const ConflictRow& row : kConflicts)
        {
            for (int conflicting : row.conflicting)
                RegisterForDerivedClasses(gTables->conflicts, row.classID, conflicting);
        }
        gTables->multipleAllowed.insert(std::begin(kMultipleAllowed), std::end(kMultipleAllowed));
    }
    return *gTables;
}

// Looks up without inserting, so asking about a class without rules does not grow the map. Such a
// class gets a shared empty set, which lets the callers return a reference in every case.
const ClassIDSet& FindIn(const std::map<int, ClassIDSet>& table, int classID)
{
    static const ClassIDSet kNone;
    auto found = table.find(classID);
    return found == table.end() ? kNone : found->second;
}
}

const ClassIDSet& FindRequiredComponentClasses(int classID)
{
    return FindIn(GetTables().requirements, classID);
}

const ClassIDSet& FindConflictingComponentClasses(int classID)
{
    return FindIn(GetTables().conflicts, classID);
}

bool DoesComponentAllowMultiple(int classID)
{
    return GetTables().multipleAllowed.count(classID) != 0;
}

// Returns a copy, which stays valid after the tables are destroyed, unlike the reference it is
// made from.
std::vector<int> GetConflictingComponentClasses(int classID)
{
    const ClassIDSet& conflicting = FindConflictingComponentClasses(classID);
    return std::vector<int>(conflicting.begin(), conflicting.end());
}

// Hands over lambdas that capture nothing and do their work when called. Installing them therefore
// reads no table, which lets GetTables call this before it has filled any. The conflict lambda
// comes back through GetTables, so it too can trigger the first fill if this function was called
// on its own.
void InstallComponentRules()
{
    ComponentRuleServices rules;
    rules.addComponent = [](Kyvex::GameObject& gameObject, int classID) {
        return AddComponent(gameObject, classID, nullptr, 0, nullptr);
    };
    rules.getConflictingClasses = [](int classID, std::vector<int>& out) {
        // Assigns rather than appends, so whatever `out` held before is replaced.
        out = GetConflictingComponentClasses(classID);
    };
    rules.destroyWithChecks = [](Object& object) { DestroyObjectWithChecks(&object); };
    SetComponentRuleServices(rules);
}
