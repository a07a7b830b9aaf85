/*
 * Decides which fields of a managed class are serialized, which field kind each one gets, and
 * which classes may be nested by value. The command builder first makes an info for a field, then
 * passes it through the selection test, which also sets its meta flags, and classifies the
 * accepted fields afterwards. Array and list fields are classified through an info for their
 * element class. Everything here reads the common-class table without changing it; the one piece
 * of state written across calls is the depth-error flag in the caller's command list.
 */
#include "Runtime/Mono/Serialization/ScriptFieldSelection.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/ScriptingMetadata.h"

namespace
{
// The first three bits are tested against a field's flags, the last against a class's flags, so
// the two groups must not be mixed in one mask.
enum : uint32_t
{
    kFieldStatic = 0x10,  // constants carry it too
    kFieldInitOnly = 0x20,
    kFieldNotSerialized = 0x80,
    kClassSerializable = 0x2000,
};

// The script asset of the class, on the main thread only (0 elsewhere or when none).
int ScriptAssetInstanceID(ScriptingClassPtr klass)
{
    // Off the main thread the manager is not touched at all; the message is still logged there,
    // just without a script to point to.
    if (!Thread::CurrentThreadIsMainThread())
        return 0;
    ScriptingManager* manager = GetScriptingManager();
    MonoScript* script = manager != nullptr ? manager->FindRuntimeScript(klass) : nullptr;
    return script != nullptr ? script->GetInstanceID() : 0;
}

void LogDepthLimit(SerializationCommandList& list, ScriptingClassPtr declaringClass)
{
    if (list.depthErrorReported)
        return;
    list.depthErrorReported = true;
    const std::string nameSpace = ScriptingClassGetNamespace(declaringClass);
    // A class Item in namespace Game is reported as "Game::Item", one without a namespace as plain
    // "Item".
    const std::string className =
        nameSpace.empty() ? ScriptingClassGetName(declaringClass) : nameSpace + "::" + ScriptingClassGetName(declaringClass);
    const std::string message = "Serialization depth limit exceeded at '" + className +
                                "'. There may be an object composition cycle in one or more of your serialized classes.";
    LogMessage(message.c_str(), 0, "", 0, kScriptingLogError, ScriptAssetInstanceID(declaringClass), 0);
}

// A class absent from the common table (null base) matches nothing, so the rule that asks about it
// simply does not apply.
bool IsSubclass(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return base != nullptr && ScriptingClassIsSubclassOf(klass, base);
}

ScriptFieldKind ClassifyByElementType(int typeCode, uint32_t& metaFlags)
{
    switch (typeCode)
    {
        case kScriptingTypeBoolean: metaFlags |= kScriptFieldMetaBoolean; return kScriptFieldUInt8;
        case kScriptingTypeChar: metaFlags |= kScriptFieldMetaChar; return kScriptFieldUInt16;
        case kScriptingTypeI1: return kScriptFieldSInt8;
        case kScriptingTypeU1: return kScriptFieldUInt8;
        case kScriptingTypeI2: return kScriptFieldSInt16;
        case kScriptingTypeU2: return kScriptFieldUInt16;
        case kScriptingTypeI4: return kScriptFieldSInt32;
        case kScriptingTypeU4: return kScriptFieldUInt32;
        case kScriptingTypeI8: return kScriptFieldSInt64;
        case kScriptingTypeU8: return kScriptFieldUInt64;
        case kScriptingTypeR4: return kScriptFieldFloat;
        case kScriptingTypeR8: return kScriptFieldDouble;
        case kScriptingTypeString: return kScriptFieldString;
        default: return kScriptFieldNone;
    }
}
}

ScriptFieldBuildInfo MakeScriptFieldBuildInfo(ScriptingFieldPtr field, SerializationTransferKey key, int depth)
{
    ScriptFieldBuildInfo info;
    info.field = field;
    ScriptingTypePtr type = ScriptingFieldGetType(field);
    info.klass = ScriptingClassFromType(type);
    info.typeCode = ScriptingTypeGetKind(type);
    info.fieldFlags = ScriptingFieldGetFlags(field);
    info.name = ScriptingFieldGetName(field);
    info.key = key;
    info.depth = depth;
    return info;
}

bool ShouldSerializeScriptField(SerializationCommandList& list, ScriptingClassPtr declaringClass, ScriptFieldBuildInfo& info)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // Set here because the info is created with no meta flags and the field descriptor later
    // copies them; this test therefore has to run before a descriptor is filled.
    info.metaFlags = kScriptFieldMetaSerialized;
    if (info.fieldFlags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized))
        return false;
    if (info.typeCode == kScriptingTypeClass)
    {
        if (IsSubclass(info.klass, common.multicastDelegate))
            return false;
        // Expanding such a field would nest the class in itself. Engine objects are exempt because
        // they are stored as references. A list or array of the own type has a different class,
        // passes this test and is ended by the depth limit below.
        if (info.klass == declaringClass && !IsSubclass(info.klass, common.engineObject))
            return false;
    }
    // With a limit of 8, class and array fields at depths 0 to 7 pass and those at depth 8 are
    // dropped, while an int at depth 8 is still kept. Structs need no limit of their own: a struct
    // cannot contain itself by value, and class fields inside it are stopped here.
    if (info.depth >= kScriptFieldMaxDepth && (info.typeCode == kScriptingTypeClass || IsArrayOrGenericList(info.klass)))
    {
        LogDepthLimit(list, declaringClass);
        return false;
    }
    if (std::strchr(info.name, '.') != nullptr)
        return false;
    if (ScriptingFieldIsPublic(info.field))
        return true;
    if (common.serializePrivateVariables && ScriptingClassHasAttribute(declaringClass, common.serializePrivateVariables))
        return true;
    return common.serializeField && ScriptingFieldHasAttribute(info.field, common.serializeField);
}

ScriptFieldKind ClassifyScriptField(const ScriptFieldBuildInfo& info, uint32_t& metaFlags)
{
    // None is 0, so an element type without a kind falls through to the class-based tests.
    if (ScriptFieldKind kind = ClassifyByElementType(info.typeCode, metaFlags))
        return kind;
    if (info.typeCode != kScriptingTypeValueType && info.typeCode != kScriptingTypeClass)
        return kScriptFieldNone;
    const CommonScriptingClasses& c = GetCommonScriptingClasses();
    const std::pair<ScriptingClassPtr, ScriptFieldKind> byClass[] = {
        {c.vector3, kScriptFieldVector3},   {c.vector2, kScriptFieldVector2},     {c.vector4, kScriptFieldVector4},
        {c.rect, kScriptFieldRect},         {c.quaternion, kScriptFieldQuaternion}, {c.matrix4x4, kScriptFieldMatrix4x4},
        {c.bounds, kScriptFieldBounds},     {c.color, kScriptFieldColor},         {c.color32, kScriptFieldColor32},
        {c.layerMask, kScriptFieldLayerMask},
    };
    // The null test keeps a table entry that was not found from matching an info without a class.
    for (const auto& [klass, kind] : byClass)
        if (klass != nullptr && info.klass == klass)
            return kind;
    // An enum is stored as its base integer: one based on Byte becomes UInt8 like a Boolean, but
    // without the Boolean meta flag.
    if (ScriptingClassIsEnum(info.klass))
    {
        switch (ScriptingClassEnumBaseKind(info.klass))
        {
            case kScriptingTypeI4: return kScriptFieldSInt32;
            case kScriptingTypeU1: return kScriptFieldUInt8;
            default:
                LogMessage(ScriptingFieldUnsupportedEnumMessage(info.field).c_str(), 0, "", 0, kScriptingLogError, 0, 0);
                return kScriptFieldNone;
        }
    }
    const std::pair<ScriptingClassPtr, ScriptFieldKind> wrappers[] = {
        {c.animationCurve, kScriptFieldAnimationCurve}, {c.gradient, kScriptFieldGradient},
        {c.rectOffset, kScriptFieldRectOffset},         {c.guiStyle, kScriptFieldGUIStyle},
    };
    for (const auto& [klass, kind] : wrappers)
        if (klass != nullptr && info.klass == klass)
            return kind;
    // Unlike the exact matches above, this accepts derived classes, so a field typed as a user's
    // own behaviour class becomes a reference.
    if (info.typeCode == kScriptingTypeClass && IsSubclass(info.klass, c.engineObject))
        return kScriptFieldObjectReference;
    return kScriptFieldNone;
}

bool IsArrayOrGenericList(ScriptingClassPtr klass)
{
    // Only one-dimensional, zero-based arrays have this type kind; int[,] is not accepted.
    return klass != nullptr && (ScriptingTypeGetKind(ScriptingClassGetType(klass)) == kScriptingTypeSZArray ||
                                ScriptingClassIsGenericList(klass));
}

bool IsSerializableNestedClass(ScriptingClassPtr klass)
{
    if ((ScriptingClassGetFlags(klass) & kClassSerializable) == 0 || ScriptingClassIsAbstract(klass) ||
        ScriptingClassIsGeneric(klass))
        return false;
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    // Core library types such as DateTime carry the serializable flag too, so the flag alone would
    // let them in.
    if (image == ScriptingGetCorlibImage())
        return false;
    const std::vector<ScriptingImagePtr>& images = ScriptingGetLoadedImages();
    return std::find(images.begin(), images.end(), image) != images.end();
}
