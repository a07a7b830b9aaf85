// Stand-ins for engine bindings that the case tables call, registered under
// the engine's bare binding names, plus a fixture that attaches and releases
// managed wrappers the way the engine does.
//
// Stand-ins: KyvexEngine.Object::get_name, set_name, set_hideFlags,
// ToString, Internal_CloneSingle, INTERNAL_CALL_Internal_InstantiateSingle
// (records the placement), Destroy (records the request), DestroyImmediate
// (releases the wrapper), DontDestroyOnLoad (marks the object),
// FindObjectsOfType (no live objects: an empty array, or no array for a
// type that is not an engine object). The math value types use the
// engine's own bindings.
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "ScriptApi/Tests/ScriptApiTestHost.h"

namespace
{
// The native object behind a fixture wrapper.
struct FakeNative
{
    std::string name;
    int hideFlags = 0;
    int destroyRequests = 0;
    float destroyDelay = 0;  // seconds, of the last request
    bool keptOnLoad = false;
    Vector3f position = Vector3f(0, 0, 0);  // where an instantiated clone was placed
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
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

int NativeFixture_HideFlags(ScriptingObjectPtr wrapper) { return ScriptingGetNativeReceiver<FakeNative>(wrapper).hideFlags; }

int NativeFixture_DestroyRequests(ScriptingObjectPtr wrapper) { return ScriptingGetNativeReceiver<FakeNative>(wrapper).destroyRequests; }

float NativeFixture_DestroyDelay(ScriptingObjectPtr wrapper) { return ScriptingGetNativeReceiver<FakeNative>(wrapper).destroyDelay; }

uint8_t NativeFixture_KeptOnLoad(ScriptingObjectPtr wrapper) { return ScriptingGetNativeReceiver<FakeNative>(wrapper).keptOnLoad; }

void NativeFixture_Placement(ScriptingObjectPtr wrapper, Vector3f* position, Quaternionf* rotation)
{
    const FakeNative& native = ScriptingGetNativeReceiver<FakeNative>(wrapper);
    *position = native.position;
    *rotation = native.rotation;
}

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    return ScriptingStringNew(ScriptingGetNativeReceiver<FakeNative>(self).name.c_str());
}

void Object_set_name(ScriptingObjectPtr self, ICallString name)
{
    ScriptingGetNativeReceiver<FakeNative>(self).name = name.ToUTF8();
}

void Object_set_hideFlags(ScriptingObjectPtr self, int flags) { ScriptingGetNativeReceiver<FakeNative>(self).hideFlags = flags; }

ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    FakeNative* native = ScriptingGetNativeObject<FakeNative>(self);
    if (native == nullptr)
        return ScriptingStringNew("null");
    ScriptingClassPtr klass = ScriptingObjectGetClass(self);
    const std::string text = native->name + " (" + ScriptingClassGetName(klass) + ")";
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

ScriptingObjectPtr Object_InstantiateSingle(ScriptingObjectPtr source, const Vector3f* position, const Quaternionf* rotation)
{
    ScriptingObjectPtr clone = Object_Internal_CloneSingle(source);
    FakeNative* native = ScriptingGetNativeObject<FakeNative>(clone);
    native->position = *position;
    native->rotation = *rotation;
    return clone;
}

// Null or dead objects are ignored by the three below.
void Object_Destroy(ScriptingObjectPtr object, float delay)
{
    if (FakeNative* native = ScriptingGetNativeObject<FakeNative>(object))
    {
        ++native->destroyRequests;
        native->destroyDelay = delay;
    }
}

void Object_DestroyImmediate(ScriptingObjectPtr object, uint8_t /*allowDestroyingAssets*/)
{
    if (ScriptingGetNativeObject<FakeNative>(object) != nullptr)
        NativeFixture_Release(object);
}

void Object_DontDestroyOnLoad(ScriptingObjectPtr object)
{
    if (FakeNative* native = ScriptingGetNativeObject<FakeNative>(object))
        native->keptOnLoad = true;
}

ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr systemType)
{
    ScriptingClassPtr engineObject = ScriptingFindClass("KyvexEngine.dll", "KyvexEngine", "Object");
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr || !(klass == engineObject || ScriptingClassIsSubclassOf(klass, engineObject)))
        return nullptr;
    return ScriptingArrayNew(engineObject, sizeof(void*), 0);
}
}

void RegisterScriptApiTestBindings()
{
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::Attach", SCRIPTING_BINDING(NativeFixture_Attach));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::Release", SCRIPTING_BINDING(NativeFixture_Release));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::CloneCalls", SCRIPTING_BINDING(NativeFixture_CloneCalls));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::HideFlags", SCRIPTING_BINDING(NativeFixture_HideFlags));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::DestroyRequests", SCRIPTING_BINDING(NativeFixture_DestroyRequests));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::DestroyDelay", SCRIPTING_BINDING(NativeFixture_DestroyDelay));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::KeptOnLoad", SCRIPTING_BINDING(NativeFixture_KeptOnLoad));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::Placement", SCRIPTING_BINDING(NativeFixture_Placement));
    ScriptingAddInternalCall("KyvexEngine.Object::get_name", SCRIPTING_BINDING(Object_get_name));
    ScriptingAddInternalCall("KyvexEngine.Object::set_name", SCRIPTING_BINDING(Object_set_name));
    ScriptingAddInternalCall("KyvexEngine.Object::set_hideFlags", SCRIPTING_BINDING(Object_set_hideFlags));
    ScriptingAddInternalCall("KyvexEngine.Object::ToString", SCRIPTING_BINDING(Object_ToString));
    ScriptingAddInternalCall("KyvexEngine.Object::Internal_CloneSingle", SCRIPTING_BINDING(Object_Internal_CloneSingle));
    ScriptingAddInternalCall("KyvexEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", SCRIPTING_BINDING(Object_InstantiateSingle));
    ScriptingAddInternalCall("KyvexEngine.Object::Destroy", SCRIPTING_BINDING(Object_Destroy));
    ScriptingAddInternalCall("KyvexEngine.Object::DestroyImmediate", SCRIPTING_BINDING(Object_DestroyImmediate));
    ScriptingAddInternalCall("KyvexEngine.Object::DontDestroyOnLoad", SCRIPTING_BINDING(Object_DontDestroyOnLoad));
    ScriptingAddInternalCall("KyvexEngine.Object::FindObjectsOfType", SCRIPTING_BINDING(Object_FindObjectsOfType));
}
