// Bindings of KyvexEngine.Object: cloning, destroying, finding, naming and
// describing engine objects. Destroy, DestroyImmediate, DontDestroyOnLoad
// and ToString take a null or dead argument without raising.
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjectOperations.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
// The source goes through the receiver lookup, not the tolerant one used by DestroyImmediate, so
// there must be a live object to clone. The script gets the clone's wrapper.
ScriptingObjectPtr Object_Internal_CloneSingle(ScriptingObjectPtr source)
{
    return ScriptingWrapperFor(CloneObject(ScriptingGetNativeReceiver<Object>(source)));
}

ScriptingObjectPtr Object_Internal_InstantiateSingle(ScriptingObjectPtr source, const Vector3f* position,
                                                     const Quaternionf* rotation)
{
    // Both pose pointers are dereferenced without a test, so the caller must always supply a
    // position and a rotation.
    return ScriptingWrapperFor(CloneObjectWithPose(ScriptingGetNativeReceiver<Object>(source), *position, *rotation));
}

void Object_Destroy(ScriptingObjectPtr object, float delay)
{
    // The object is named by instance ID and not by native pointer, so nothing here depends on the
    // object staying alive until the delay has run out.
    DestroyObjectFromScripting(ScriptingObjectGetInstanceID(object), delay);
}

// The flag that would allow destroying assets has no meaning in the player.
void Object_DestroyImmediate(ScriptingObjectPtr object, uint8_t)
{
    // The lookup yields null for a null or dead object instead of raising, and that null is passed
    // on, so the callee has to accept it.
    DestroyObjectImmediateFromScripting(ScriptingGetNativeObject<Object>(object));
}

ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr type)
{
    // The second argument is fixed at 1; scripts have no way to vary it through this binding.
    return FindAllObjectsOfType(type, 1);
}

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    return ScriptingStringNew(ScriptingGetNativeReceiver<Object>(self).GetName());
}

void Object_set_name(ScriptingObjectPtr self, ICallString name)
{
    // The receiver is resolved before the name is converted, so a dead object raises before any
    // temporary string exists.
    Object& object = ScriptingGetNativeReceiver<Object>(self);
    // The temporary UTF-8 string lives until the end of this statement, which makes its pointer
    // valid for the length of the SetName call only.
    object.SetName(name.ToUTF8().c_str());
}

void Object_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    // The test turns a null or dead target into a silent no-op. It is needed because the callee
    // takes a reference and cannot be given null.
    if (Object* object = ScriptingGetNativeObject<Object>(target))
        DontDestroyOnLoad(*object);
}

void Object_set_hideFlags(ScriptingObjectPtr self, int flags)
{
    // The flags are handed over as one integer, with no masking or validation at this level.
    ScriptingGetNativeReceiver<Object>(self).SetHideFlags(flags);
}

ScriptingStringPtr Object_ToString(ScriptingObjectPtr object)
{
    // DescribeObject receives null for a null or dead object and supplies the text for that case
    // too, so the script still gets a string. The temporary result lives until the script string
    // has been created.
    return ScriptingStringNew(DescribeObject(ScriptingGetNativeObject<Object>(object)).c_str());
}
}

void RegisterObjectBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Object::Internal_CloneSingle", SCRIPTING_BINDING(Object_Internal_CloneSingle));
    // This entry takes its position and rotation by pointer, so the managed declaration has to
    // pass both by reference.
    ScriptingAddInternalCall("KyvexEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                             SCRIPTING_BINDING(Object_Internal_InstantiateSingle));
    ScriptingAddInternalCall("KyvexEngine.Object::Destroy", SCRIPTING_BINDING(Object_Destroy));
    ScriptingAddInternalCall("KyvexEngine.Object::DestroyImmediate", SCRIPTING_BINDING(Object_DestroyImmediate));
    ScriptingAddInternalCall("KyvexEngine.Object::FindObjectsOfType", SCRIPTING_BINDING(Object_FindObjectsOfType));
    ScriptingAddInternalCall("KyvexEngine.Object::get_name", SCRIPTING_BINDING(Object_get_name));
    ScriptingAddInternalCall("KyvexEngine.Object::set_name", SCRIPTING_BINDING(Object_set_name));
    ScriptingAddInternalCall("KyvexEngine.Object::DontDestroyOnLoad", SCRIPTING_BINDING(Object_DontDestroyOnLoad));
    ScriptingAddInternalCall("KyvexEngine.Object::set_hideFlags", SCRIPTING_BINDING(Object_set_hideFlags));
    ScriptingAddInternalCall("KyvexEngine.Object::ToString", SCRIPTING_BINDING(Object_ToString));
}
