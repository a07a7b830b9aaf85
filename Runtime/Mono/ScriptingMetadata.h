#pragma once
// Managed type metadata: classes, types, fields and methods.
//
// Thin forwards to the runtime, plus the engine's own method search and
// class search over the loaded assembly images. Lookups answer null for
// "not found" and never raise. All functions may be called from any thread
// attached to the runtime; they keep no state but the per-image generic
// parameter index (guarded internally).
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

// Classes and types
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
// Looks in the core library, then in the loaded assembly images in order;
// the assembly name is not used (every loaded image is searched).
ScriptingClassPtr ScriptingFindClass(const char* assemblyName, const char* nameSpace, const char* name);
enum { kScriptingFindClassQuiet = 1 };  // flag of ScriptingFindClassInEngineImage: do not log a miss
ScriptingClassPtr ScriptingFindClassInEngineImage(const char* name, int flags);
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType);
// The runtime type behind a System.Type made by the runtime, read from its
// handle without calling into the runtime; null for null and for Type
// objects of other kinds (their class needs ScriptingClassFromSystemType).
inline ScriptingTypePtr ScriptingSystemTypeHandle(ScriptingObjectPtr systemType)
{
    if (systemType == nullptr)
        return nullptr;
    return *reinterpret_cast<ScriptingTypePtr*>(reinterpret_cast<char*>(systemType) + GetScriptingLayout().typeHandleOffset);
}
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type);
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass);
// Full type name; the caller owns the copy.
std::string ScriptingTypeGetName(ScriptingTypePtr type);
int ScriptingTypeGetKind(ScriptingTypePtr type);
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetNestingClass(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingGetCorlibImage();
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
int ScriptingClassGetInstanceSize(ScriptingClassPtr klass);  // bytes, header included
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
// The element-type code of an enum's underlying type (ScriptingTypeKind).
int ScriptingClassEnumBaseKind(ScriptingClassPtr enumClass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass);
// A generic type definition or an instance of one.
bool ScriptingClassIsGeneric(ScriptingClassPtr klass);
// The class is the base, derives from it, or implements it.
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
ScriptingClassPtr ScriptingClassGetElementClass(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetArrayClass(ScriptingClassPtr elementClass, int rank);
int ScriptingClassArrayElementSize(ScriptingClassPtr arrayClass);
int ScriptingClassValueSizeInArray(ScriptingClassPtr klass);
void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& methods);
// The class's own fields (statics included), in declaration order.
void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& fields);
ScriptingFieldPtr ScriptingClassGetFieldFromName(ScriptingClassPtr klass, const char* name);
bool ScriptingClassIsGenericList(ScriptingClassPtr klass);
ScriptingFieldPtr ScriptingGenericListItemsField(ScriptingClassPtr klass);

// Fields
const char* ScriptingFieldGetName(ScriptingFieldPtr field);
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
bool ScriptingFieldIsPublic(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
int ScriptingFieldGetOffset(ScriptingFieldPtr field);  // bytes, header included
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
// The texts of the field's attributes of `attributeClass` held in their
// string field `textField`, in declaration order (for example the former
// names of a field renamed more than once); empty without the attribute.
std::vector<std::string> ScriptingFieldGetAttributeTexts(ScriptingFieldPtr field, ScriptingClassPtr attributeClass,
                                                         const char* textField);
std::string ScriptingFieldUnsupportedEnumMessage(ScriptingFieldPtr field);

// Methods
// First method of the class (then its bases, unless kScriptingMethodThisClassOnly)
// named `name` with `argumentCount` parameters (-1: any) that passes `flags`.
ScriptingMethodPtr ScriptingFindMethod(ScriptingClassPtr klass, const char* name, int argumentCount, int flags);
ScriptingMethodPtr ScriptingFindMethodByName(const char* assemblyName, const char* nameSpace,
                                             const char* className, const char* methodName);
ScriptingMethodPtr ScriptingFindMethodInClassHierarchy(ScriptingClassPtr klass, const char* name, int flags);
ScriptingMethodPtr ScriptingFindMethodBelowClass(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
const char* ScriptingMethodGetName(ScriptingMethodPtr method);
int ScriptingMethodGetArgumentCount(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int index);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method);
bool ScriptingMethodIsInstance(ScriptingMethodPtr method);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);
ScriptingMethodPtr MakeScriptingMethodPtr(ScriptingMethodPtr rawMethod);
ScriptingClassPtr ScriptingFirstNonGenericClass(ScriptingClassPtr klass, ScriptingClassPtr stopClass);
