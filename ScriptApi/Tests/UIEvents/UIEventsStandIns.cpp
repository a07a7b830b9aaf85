// Stand-ins of the UI event tables, for what the engine has no native side
// of yet and for fixed physics answers:
// - the engine's Animator natives for triggers and its controller: trigger
//   calls are noted, and a table can give an Animator an animator
//   controller asset; a 2D collider's attached rigidbody (always none);
// - ray queries that answer the hit list a table gave (KyvexUIEventTests.
//   PhysicsHits): the 3D ones fall back to the real physics without a list,
//   the 2D ones hit nothing. The lists keep the hits on the layers of the
//   query's mask and within its reach, and every query is noted;
// - the screen's dots per inch and the unscaled frame time that scripts
//   read, as a table sets them (KyvexUIEventTests.ScreenDensity and
//   FrameTime; the engine's own until then and after a negative value);
// - keys of the input manager held or let go by a table (KyvexUIEventTests.
//   Keys), as a hardware keyboard would between two frames.
#include "ScriptApi/Tests/UIEvents/UIEventsStandIns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorController.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Mono/Bindings/ScriptRaycastHit.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"

namespace
{
// KyvexEngine.RaycastHit2D as scripts hold it.
struct ScriptRaycastHit2D
{
    Vector2f centroid, point, normal;
    float distance, fraction;
    ScriptingObjectPtr collider;
};

// A hit of a table's list: its collider and its distance (3D, metres) or
// fraction of the cast length (2D).
struct FixedHit
{
    ScriptingObjectPtr collider;
    float along;
};

struct FixedAnswers
{
    bool given = false;
    std::vector<FixedHit> hits;
};

FixedAnswers g_Hits3D;
FixedAnswers g_Hits2D;
std::string g_Queries;   // one line a query
std::string g_AnimatorCalls;
// The controller a table gave each Animator, by the Animator's instance ID.
std::unordered_map<int, int> g_AnimatorControllers;

typedef ScriptingArrayPtr (*RaycastAll3D)(const Vector3f*, const Vector3f*, float, int, int);
typedef uint8_t (*RaycastClosest3D)(const Vector3f*, const Vector3f*, ScriptRaycastHit*, float, int, int);
RaycastAll3D g_RealRaycastAll = nullptr;
RaycastClosest3D g_RealRaycast = nullptr;

// The hits of the list on the mask's layers within the reach (`along` at most `reach`), in list order.
std::vector<FixedHit> Within(const FixedAnswers& answers, int layerMask, float reach)
{
    std::vector<FixedHit> kept;
    for (const FixedHit& hit : answers.hits)
    {
        auto* component = ScriptingGetNativeObject<Kyvex::Component>(hit.collider);
        Kyvex::GameObject* gameObject = component ? component->GetGameObject() : nullptr;
        if (gameObject == nullptr || ((layerMask >> gameObject->GetLayer()) & 1) == 0 || hit.along > reach)
            continue;
        kept.push_back(hit);
    }
    return kept;
}

void NoteQuery(const char* kind, float distance, int layerMask)
{
    char line[128];
    std::snprintf(line, sizeof(line), "%s %g %d\n", kind, distance, layerMask);
    g_Queries += line;
}

Vector3f Unit(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0 ? v / length : v;
}

ScriptRaycastHit Hit3D(const Vector3f& origin, const Vector3f& unit, const FixedHit& hit)
{
    return {origin + unit * hit.along, -unit, -1, hit.along, Vector2f(0, 0), hit.collider};
}

// A 2D hit of a cast of `length`: its point at the fraction, its normal against the ray.
ScriptRaycastHit2D Hit2D(const Vector2f& origin, const Vector2f& direction, float length, const FixedHit& hit)
{
    const float norm = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const Vector2f unit = norm > 0 ? Vector2f(direction.x / norm, direction.y / norm) : direction;
    const Vector2f point(origin.x + unit.x * length * hit.along, origin.y + unit.y * length * hit.along);
    return {point, point, Vector2f(-unit.x, -unit.y), length * hit.along, hit.along, hit.collider};
}

// An infinite 2D cast is 100000 units long, as the world's are.
float CastLength(float distance) { return std::isinf(distance) ? 100000.0f : distance; }

ScriptingArrayPtr Physics_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask, int trigger)
{
    NoteQuery("all", distance, layerMask);
    if (!g_Hits3D.given)
        return g_RealRaycastAll(origin, direction, distance, layerMask, trigger);
    const std::vector<FixedHit> hits = Within(g_Hits3D, layerMask, distance);
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().raycastHit, sizeof(ScriptRaycastHit), int(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        ScriptingArrayElement<ScriptRaycastHit>(array, i) = Hit3D(*origin, Unit(*direction), hits[i]);
    return array;
}

uint8_t Physics_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, ScriptRaycastHit* hit, float distance,
                                 int layerMask, int trigger)
{
    NoteQuery("closest", distance, layerMask);
    if (!g_Hits3D.given)
        return g_RealRaycast(origin, direction, hit, distance, layerMask, trigger);
    const std::vector<FixedHit> hits = Within(g_Hits3D, layerMask, distance);
    if (hits.empty())
        return false;
    auto nearest = std::min_element(hits.begin(), hits.end(), [](const FixedHit& a, const FixedHit& b) { return a.along < b.along; });
    *hit = Hit3D(*origin, Unit(*direction), *nearest);
    return true;
}

ScriptingArrayPtr Physics2D_RaycastAll(const Vector2f* origin, const Vector2f* direction, float distance, int layerMask, float,
                                       float)
{
    NoteQuery("all2D", distance, layerMask);
    const std::vector<FixedHit> hits = Within(g_Hits2D, layerMask, 1.0f);
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().raycastHit2D, sizeof(ScriptRaycastHit2D), int(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        ScriptingArrayElement<ScriptRaycastHit2D>(array, i) = Hit2D(*origin, *direction, CastLength(distance), hits[i]);
    return array;
}

int Physics2D_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance, int layerMask, float, float,
                               ScriptRaycastHit2D* hit)
{
    NoteQuery("closest2D", distance, layerMask);
    *hit = ScriptRaycastHit2D{};
    const std::vector<FixedHit> hits = Within(g_Hits2D, layerMask, 1.0f);
    if (hits.empty())
        return 0;
    *hit = Hit2D(*origin, *direction, CastLength(distance), hits.front());
    return 1;
}

ScriptingObjectPtr Collider2D_get_attachedRigidbody(ScriptingObjectPtr) { return nullptr; }

// A table's list: null colliders go back to the default answers.
void SetAnswers(FixedAnswers& answers, ScriptingArrayPtr colliders, ScriptingArrayPtr along)
{
    answers.given = colliders != nullptr;
    answers.hits.clear();
    for (uint32_t i = 0; i < ScriptingArrayLength(colliders) && i < ScriptingArrayLength(along); ++i)
        answers.hits.push_back({ScriptingArrayGetObject(colliders, i), ScriptingArrayElement<float>(along, i)});
}

void PhysicsHits_Answer(ScriptingArrayPtr colliders, ScriptingArrayPtr distances) { SetAnswers(g_Hits3D, colliders, distances); }

void PhysicsHits_Answer2D(ScriptingArrayPtr colliders, ScriptingArrayPtr fractions) { SetAnswers(g_Hits2D, colliders, fractions); }

ScriptingStringPtr PhysicsHits_TakeQueries()
{
    ScriptingStringPtr queries = ScriptingStringNew(g_Queries.c_str());
    g_Queries.clear();
    return queries;
}

void Animator_SetTriggerString(ScriptingObjectPtr self, ICallString name)
{
    ScriptingGetNativeReceiver<Animator>(self);
    g_AnimatorCalls += "set " + name.ToUTF8() + "\n";
}

void Animator_ResetTriggerString(ScriptingObjectPtr self, ICallString name)
{
    ScriptingGetNativeReceiver<Animator>(self);
    g_AnimatorCalls += "reset " + name.ToUTF8() + "\n";
}

ScriptingObjectPtr Animator_get_runtimeAnimatorController(ScriptingObjectPtr self)
{
    const auto given = g_AnimatorControllers.find(ScriptingGetNativeReceiver<Animator>(self).GetInstanceID());
    return given == g_AnimatorControllers.end() ? nullptr : ScriptingWrapperForInstanceID(given->second);
}

void AnimatorFixture_GiveController(ScriptingObjectPtr animator)
{
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    g_AnimatorControllers[ScriptingGetNativeReceiver<Animator>(animator).GetInstanceID()] = controller->GetInstanceID();
}

ScriptingStringPtr AnimatorFixture_TakeCalls()
{
    ScriptingStringPtr calls = ScriptingStringNew(g_AnimatorCalls.c_str());
    g_AnimatorCalls.clear();
    return calls;
}

// A float a table can set in place of the engine's (negative: the engine's).
struct SettableFloat
{
    using Getter = float (*)();
    float value = -1.0f;
    Getter engine = nullptr;

    float Get() const
    {
        if (value >= 0.0f)
            return value;
        return engine != nullptr ? engine() : 0.0f;
    }
};

SettableFloat g_ScreenDpi;
SettableFloat g_UnscaledDeltaTime;

float Screen_get_dpi() { return g_ScreenDpi.Get(); }
void ScreenDensity_Set(float dpi) { g_ScreenDpi.value = dpi; }
float Time_get_unscaledDeltaTime() { return g_UnscaledDeltaTime.Get(); }
void FrameTime_Set(float seconds) { g_UnscaledDeltaTime.value = seconds; }

// The runtime platform a table sets (-1: the engine's own), so a table can
// run the in-place editing of a platform without an on-screen keyboard.
int g_Platform = -1;
int (*g_EnginePlatform)() = nullptr;
int Application_get_platform() { return g_Platform >= 0 || g_EnginePlatform == nullptr ? g_Platform : g_EnginePlatform(); }
void Platform_Set(int platform) { g_Platform = platform; }

// A key-down event (or, with a command name, a command) in the GUI event
// queue, as the host queues a key typed on a hardware keyboard.
void GUIEvents_QueueKey(int keyCode, int character, int modifiers)
{
    InputEvent event;
    event.type = InputEvent::kKeyDown;
    event.keyCode = static_cast<uint16_t>(keyCode);
    event.character = static_cast<uint16_t>(character);
    event.modifiers = modifiers;
    GetGUIEventManager().QueueEvent(event);
}

void GUIEvents_QueueCommand(int type, ICallString name)
{
    InputEvent event;
    event.type = type;
    event.SetCommandName(name.ToUTF8().c_str());
    GetGUIEventManager().QueueEvent(event);
}

void Override(SettableFloat& settable, const char* name, const void* binding)
{
    settable.engine = reinterpret_cast<SettableFloat::Getter>(ScriptingLookupInternalCall(name));
    ScriptingAddInternalCall(name, binding);
}

const char* const kRaycastAllName =
    "KyvexEngine.Physics::INTERNAL_CALL_RaycastAll(KyvexEngine.Vector3&,KyvexEngine.Vector3&,System.Single,System.Int32,"
    "KyvexEngine.QueryTriggerInteraction)";
const char* const kRaycastName =
    "KyvexEngine.Physics::INTERNAL_CALL_Internal_Raycast(KyvexEngine.Vector3&,KyvexEngine.Vector3&,KyvexEngine.RaycastHit&,"
    "System.Single,System.Int32,KyvexEngine.QueryTriggerInteraction)";
} // namespace

// A key by its input-manager name, held or let go.
void Keys_Set(ICallString name, uint8_t down)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(KeyCodeFromName(name.ToUTF8()), down != 0);
}

void RegisterUIEventStandInBindings()
{
    g_RealRaycastAll = reinterpret_cast<RaycastAll3D>(ScriptingLookupInternalCall(kRaycastAllName));
    g_RealRaycast = reinterpret_cast<RaycastClosest3D>(ScriptingLookupInternalCall(kRaycastName));
    ScriptingAddInternalCall("KyvexEngine.Physics::INTERNAL_CALL_RaycastAll", SCRIPTING_BINDING(Physics_RaycastAll));
    ScriptingAddInternalCall("KyvexEngine.Physics::INTERNAL_CALL_Internal_Raycast", SCRIPTING_BINDING(Physics_Internal_Raycast));
    ScriptingAddInternalCall("KyvexEngine.Physics2D::INTERNAL_CALL_RaycastAll", SCRIPTING_BINDING(Physics2D_RaycastAll));
    ScriptingAddInternalCall("KyvexEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", SCRIPTING_BINDING(Physics2D_Internal_Raycast));
    ScriptingAddInternalCall("KyvexEngine.Collider2D::get_attachedRigidbody", SCRIPTING_BINDING(Collider2D_get_attachedRigidbody));
    ScriptingAddInternalCall("KyvexUIEventTests.PhysicsHits::Answer", SCRIPTING_BINDING(PhysicsHits_Answer));
    ScriptingAddInternalCall("KyvexUIEventTests.PhysicsHits::Answer2D", SCRIPTING_BINDING(PhysicsHits_Answer2D));
    ScriptingAddInternalCall("KyvexUIEventTests.PhysicsHits::TakeQueries", SCRIPTING_BINDING(PhysicsHits_TakeQueries));
    ScriptingAddInternalCall("KyvexEngine.Animator::SetTriggerString", SCRIPTING_BINDING(Animator_SetTriggerString));
    ScriptingAddInternalCall("KyvexEngine.Animator::ResetTriggerString", SCRIPTING_BINDING(Animator_ResetTriggerString));
    ScriptingAddInternalCall("KyvexEngine.Animator::get_runtimeAnimatorController", SCRIPTING_BINDING(Animator_get_runtimeAnimatorController));
    ScriptingAddInternalCall("KyvexUIEventTests.AnimatorFixture::GiveController", SCRIPTING_BINDING(AnimatorFixture_GiveController));
    ScriptingAddInternalCall("KyvexUIEventTests.AnimatorFixture::TakeCalls", SCRIPTING_BINDING(AnimatorFixture_TakeCalls));
    Override(g_ScreenDpi, "KyvexEngine.Screen::get_dpi", SCRIPTING_BINDING(Screen_get_dpi));
    ScriptingAddInternalCall("KyvexUIEventTests.ScreenDensity::Set", SCRIPTING_BINDING(ScreenDensity_Set));
    Override(g_UnscaledDeltaTime, "KyvexEngine.Time::get_unscaledDeltaTime", SCRIPTING_BINDING(Time_get_unscaledDeltaTime));
    ScriptingAddInternalCall("KyvexUIEventTests.FrameTime::Set", SCRIPTING_BINDING(FrameTime_Set));
    g_EnginePlatform = reinterpret_cast<int (*)()>(ScriptingLookupInternalCall("KyvexEngine.Application::get_platform"));
    ScriptingAddInternalCall("KyvexEngine.Application::get_platform", SCRIPTING_BINDING(Application_get_platform));
    ScriptingAddInternalCall("KyvexUIEventTests.Platform::Set", SCRIPTING_BINDING(Platform_Set));
    ScriptingAddInternalCall("KyvexUIEventTests.GUIEvents::QueueKey", SCRIPTING_BINDING(GUIEvents_QueueKey));
    ScriptingAddInternalCall("KyvexUIEventTests.GUIEvents::QueueCommand", SCRIPTING_BINDING(GUIEvents_QueueCommand));
    ScriptingAddInternalCall("KyvexUIEventTests.Keys::Set", SCRIPTING_BINDING(Keys_Set));
}
