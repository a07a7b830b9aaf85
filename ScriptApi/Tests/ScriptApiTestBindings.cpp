// Stand-ins for engine bindings that the case tables call, registered under
// the engine's bare binding names, plus a fixture that attaches and releases
// managed wrappers the way the engine does.
//
// Stand-ins: KyvexEngine.Object::get_name, ToString, Internal_CloneSingle,
// FindObjectsOfType (no live objects: an empty array, or no array for a
// type that is not an engine object);
// KyvexEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad and
// INTERNAL_CALL_SlerpUnclamped; KyvexEngine.Matrix4x4::INTERNAL_CALL_Inverse
// and INTERNAL_CALL_Invert (the math ones over the engine's own math).
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "ScriptApi/Tests/ScriptApiTestHost.h"

namespace
{
// The native object behind a fixture wrapper.
struct FakeNative
{
    std::string name;
};

std::vector<std::unique_ptr<FakeNative>> g_Natives;  // kept for the process: released wrappers only drop the pointer
int g_NextInstanceID = 1000;
int g_CloneCalls = 0;

void Attach(ScriptingObjectPtr wrapper, const std::string& name)
{
    g_Natives.push_back(std::make_unique<FakeNative>(FakeNative{name}));
    ScriptingObjectSetInstanceID(wrapper, g_NextInstanceID += 2);
    ScriptingObjectSetCachedPtr(wrapper, g_Natives.back().get());
}

void NativeFixture_Attach(ScriptingObjectPtr wrapper, ICallString name)
{
    Attach(wrapper, name.ToUTF8());
}

// What the engine does when it releases a wrapper's native object.
void NativeFixture_Release(ScriptingObjectPtr wrapper)
{
    ScriptingObjectSetInstanceID(wrapper, 0);
    ScriptingObjectSetCachedPtr(wrapper, nullptr);
}

int NativeFixture_CloneCalls() { return g_CloneCalls; }

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    return ScriptingStringNew(ScriptingGetNativeReceiver<FakeNative>(self).name.c_str());
}

ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    FakeNative* native = ScriptingGetNativeObject<FakeNative>(self);
    if (native == nullptr)
        return ScriptingStringNew("null");
    ScriptingClassPtr klass = ScriptingObjectGetClass(self);
    const std::string text = native->name + " (" + ScriptingClassGetNamespace(klass) + "." + ScriptingClassGetName(klass) + ")";
    return ScriptingStringNew(text.c_str());
}

// The clone has the source's class, except that a source named "Other"
// clones into a KyvexEngineTests.OtherProbe (to show the verified cast).
ScriptingObjectPtr Object_Internal_CloneSingle(ScriptingObjectPtr source)
{
    ++g_CloneCalls;
    const FakeNative& native = ScriptingGetNativeReceiver<FakeNative>(source);
    ScriptingClassPtr klass = native.name == "Other" ? ScriptingFindClass("KyvexEngineTests.dll", "KyvexEngineTests", "OtherProbe")
                                                     : ScriptingObjectGetClass(source);
    ScriptingObjectPtr clone = ScriptingObjectNew(klass);
    Attach(clone, native.name + "(Clone)");
    return clone;
}

ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr systemType)
{
    ScriptingClassPtr engineObject = ScriptingFindClass("KyvexEngine.dll", "KyvexEngine", "Object");
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr || !(klass == engineObject || ScriptingClassIsSubclassOf(klass, engineObject)))
        return nullptr;
    return ScriptingArrayNew(engineObject, sizeof(void*), 0);
}

Quaternionf Quaternion_FromEulerRad(const Vector3f* euler) { return EulerToQuaternion(*euler); }

Quaternionf Quaternion_SlerpUnclamped(const Quaternionf* a, const Quaternionf* b, float t) { return Slerp(*a, *b, t); }

Matrix4x4f Matrix_Inverse(const Matrix4x4f* m)
{
    Matrix4x4f result;
    Matrix4x4f::InvertFull(*m, result);
    return result;
}

uint8_t Matrix_Invert(const Matrix4x4f* m, Matrix4x4f* result) { return Matrix4x4f::InvertFull(*m, *result); }
}

void RegisterScriptApiTestBindings()
{
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::Attach", SCRIPTING_BINDING(NativeFixture_Attach));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::Release", SCRIPTING_BINDING(NativeFixture_Release));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::CloneCalls", SCRIPTING_BINDING(NativeFixture_CloneCalls));
    ScriptingAddInternalCall("KyvexEngine.Object::get_name", SCRIPTING_BINDING(Object_get_name));
    ScriptingAddInternalCall("KyvexEngine.Object::ToString", SCRIPTING_BINDING(Object_ToString));
    ScriptingAddInternalCall("KyvexEngine.Object::Internal_CloneSingle", SCRIPTING_BINDING(Object_Internal_CloneSingle));
    ScriptingAddInternalCall("KyvexEngine.Object::FindObjectsOfType", SCRIPTING_BINDING(Object_FindObjectsOfType));
    ScriptingAddInternalCall("KyvexEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", SCRIPTING_BINDING(Quaternion_FromEulerRad));
    ScriptingAddInternalCall("KyvexEngine.Quaternion::INTERNAL_CALL_SlerpUnclamped", SCRIPTING_BINDING(Quaternion_SlerpUnclamped));
    ScriptingAddInternalCall("KyvexEngine.Matrix4x4::INTERNAL_CALL_Inverse", SCRIPTING_BINDING(Matrix_Inverse));
    ScriptingAddInternalCall("KyvexEngine.Matrix4x4::INTERNAL_CALL_Invert", SCRIPTING_BINDING(Matrix_Invert));
}
