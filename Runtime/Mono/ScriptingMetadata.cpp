/*
 * Answers questions about managed classes, fields and methods through the Mono metadata API. Class
 * search tries the core library and then the loaded images; method search climbs the parent chain,
 * with FindMethodInThisClass matching names, parameter counts and flags at each level. Method
 * search and the generic class test share one index of the tokens that own generic parameters,
 * filled per image on first use under a mutex. Attribute tests all go through HasAttribute, which
 * also frees the attribute data it is given.
 */
#include "Runtime/Mono/ScriptingMetadata.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/row-indexes.h>
#include <mono/metadata/tokentype.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
// Metadata tokens of the type and method definitions that declare generic
// parameters, per image. The runtime has no public test for "open generic
// definition", so it is read from the image's generic-parameter table once.
class GenericParameterOwners
{
public:
    bool Owns(MonoImage* image, uint32_t token)
    {
        // Without an image there is no table to read, and token 0 names no definition, so both
        // count as not generic.
        if (image == nullptr || token == 0)
            return false;
        // The lock also covers reading the table, so an image is indexed once and other threads
        // wait for the finished set.
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto found = m_ByImage.find(image);
        if (found == m_ByImage.end())
            found = m_ByImage.emplace(image, ReadOwners(image)).first;
        return found->second.count(token) != 0;
    }

private:
    // Goes through the generic-parameter table, which has one row per parameter, and collects the
    // owners as full tokens, ready to compare with what the runtime returns for a class or method.
    static std::unordered_set<uint32_t> ReadOwners(MonoImage* image)
    {
        std::unordered_set<uint32_t> owners;
        const MonoTableInfo* table = mono_image_get_table_info(image, MONO_TABLE_GENERICPARAM);
        // An image without the table counts as having no rows and gets an empty set, which is
        // stored like any other.
        const int rows = table ? mono_table_info_get_rows(table) : 0;
        for (int row = 0; row < rows; ++row)
        {
            uint32_t columns[MONO_GENERICPARAM_SIZE];
            mono_metadata_decode_row(table, row, columns, MONO_GENERICPARAM_SIZE);
            // TypeOrMethodDef coded index: tag in bit 0 (0 type, 1 method), row above it.
            const uint32_t owner = columns[MONO_GENERICPARAM_OWNER];
            // Owner 13 is binary 1101: bit 0 says method and the rest is row 6, giving 0x06000006.
            // Owner 12 is type row 6, giving 0x02000006.
            const uint32_t kind = (owner & 1) ? MONO_TOKEN_METHOD_DEF : MONO_TOKEN_TYPE_DEF;
            // A definition with two parameters, such as Dictionary, has two rows with the same
            // owner; the set keeps one token.
            owners.insert(kind | (owner >> 1));
        }
        return owners;
    }

    // Guards m_ByImage, both the lookup and the insertion.
    std::mutex m_Mutex;
    std::unordered_map<MonoImage*, std::unordered_set<uint32_t>> m_ByImage;
};

GenericParameterOwners& GetGenericParameterOwners()
{
    // A local static is built on first use, and the language makes that construction safe when
    // several threads arrive together.
    static GenericParameterOwners owners;
    return owners;
}

// True for a method that declares type parameters of its own. A plain method of a generic class,
// such as Add of List, does not count, because there the parameters belong to the type's token.
bool IsOpenGenericMethod(MonoMethod* method)
{
    MonoClass* klass = mono_method_get_class(method);
    return GetGenericParameterOwners().Owns(mono_class_get_image(klass), mono_method_get_token(method));
}

// Takes over the attribute data and frees it, so callers pass a freshly obtained pointer and must
// not use it afterwards. Null, which the runtime returns when there are no attributes, gives
// false.
template <typename Attrs>
bool HasAttribute(Attrs* attributes, MonoClass* attributeClass)
{
    if (attributes == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(attributes, attributeClass) != 0;
    mono_custom_attrs_free(attributes);
    return has;
}

// Each flag can only rule a method out, so flags combine as "and"; asking for static only and
// instance only together rejects every method.
bool PassesSearchFlags(MonoMethod* method, int parameterCount, int flags)
{
    const bool isStatic = (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0;
    if ((flags & kScriptingMethodStaticOnly) && !isStatic)
        return false;
    if ((flags & kScriptingMethodInstanceOnly) && isStatic)
        return false;
    if ((flags & kScriptingMethodNoParameters) && parameterCount > 0)
        return false;
    return true;
}

// Returns the first match in the runtime's order, so with a count of -1 and several overloads,
// that order decides which one is found.
MonoMethod* FindMethodInThisClass(MonoClass* klass, const char* name, int argumentCount, int flags)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), name) != 0)
            continue;
        const int parameterCount = ScriptingMethodGetArgumentCount(method);
        if (argumentCount != -1 && argumentCount != parameterCount)
            continue;
        // An open generic method cannot be invoked without type arguments, so the search passes
        // over it and may still find a plain overload of the same name.
        if (IsOpenGenericMethod(method) || !PassesSearchFlags(method, parameterCount, flags))
            continue;
        return method;
    }
    return nullptr;
}
}

ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return image ? mono_class_from_name(image, nameSpace, name) : nullptr;
}

ScriptingClassPtr ScriptingFindClass(const char* /*assemblyName*/, const char* nameSpace, const char* name)
{
    // The core library goes first, so a type there wins over one with the same namespace and name
    // in a loaded image.
    if (MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, name))
        return klass;
    for (ScriptingImagePtr image : ScriptingGetLoadedImages())
        if (MonoClass* klass = ScriptingClassFromName(image, nameSpace, name))
            return klass;
    return nullptr;
}

ScriptingClassPtr ScriptingFindClassInEngineImage(const char* name, int flags)
{
    MonoClass* klass = ScriptingClassFromName(ScriptingGetEngineImage(), "KyvexEngine", name);
    if (klass == nullptr && (flags & kScriptingFindClassQuiet) == 0)
    {
        char message[512];
        // A very long name is cut to fit the buffer; snprintf still ends the text with a zero.
        std::snprintf(message, sizeof message, "Mono Class %s couldn't be found! This might lead to random crashes later on!", name);
        ErrorString(message);
    }
    return klass;
}

ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType)
{
    if (systemType == nullptr)
        return nullptr;
    // The cast is unchecked: the object must really be a System.Type made by the runtime.
    return mono_class_from_mono_type(mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(systemType)));
}

ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type)
{
    return mono_class_from_mono_type(type);
}

ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type)
{
    MonoClass* klass = mono_class_from_mono_type(type);
    const int kind = mono_type_get_type(type);
    // Covers both int[] (SZArray) and int[,] (Array). Just one level is removed, so int[][] gives
    // int[].
    if (kind == kScriptingTypeArray || kind == kScriptingTypeSZArray)
        return mono_class_get_element_class(klass);
    return klass;
}

ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass)
{
    return mono_class_get_type(klass);
}

ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    // The System.Type object belongs to the current domain, so the calling thread must have one
    // set.
    return reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
}

std::string ScriptingTypeGetName(ScriptingTypePtr type)
{
    char* name = mono_type_get_name(type);
    // The runtime allocates the name for the caller, so it is copied first and then released with
    // mono_free, the counterpart of that allocation.
    std::string copy = name ? name : "";
    mono_free(name);
    return copy;
}

int ScriptingTypeGetKind(ScriptingTypePtr type) { return mono_type_get_type(type); }
const char* ScriptingClassGetName(ScriptingClassPtr klass) { return mono_class_get_name(klass); }
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass) { return mono_class_get_namespace(klass); }
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass) { return mono_class_get_parent(klass); }
ScriptingClassPtr ScriptingClassGetNestingClass(ScriptingClassPtr klass) { return mono_class_get_nesting_type(klass); }
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass) { return mono_class_get_image(klass); }
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass) { return mono_image_get_name(mono_class_get_image(klass)); }
ScriptingImagePtr ScriptingGetCorlibImage() { return mono_get_corlib(); }
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass) { return mono_class_get_flags(klass); }
int ScriptingClassGetInstanceSize(ScriptingClassPtr klass) { return mono_class_instance_size(klass); }
bool ScriptingClassIsValueType(ScriptingClassPtr klass) { return mono_class_is_valuetype(klass); }
bool ScriptingClassIsEnum(ScriptingClassPtr klass) { return mono_class_is_enum(klass); }
// The class must be an enum, since other classes have no underlying type. An enum declared over
// byte gives the code of byte.
int ScriptingClassEnumBaseKind(ScriptingClassPtr enumClass) { return mono_type_get_type(mono_class_enum_basetype(enumClass)); }

bool ScriptingClassIsAbstract(ScriptingClassPtr klass)
{
    // Interfaces and C# static classes carry the abstract flag as well, so true does not mean an
    // abstract base class alone.
    return (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0;
}

bool ScriptingClassIsInterface(ScriptingClassPtr klass)
{
    return (mono_class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0;
}

bool ScriptingClassIsGeneric(ScriptingClassPtr klass)
{
    // Catches instances such as List<int>. The definition List<> has an ordinary class kind and is
    // recognized below, by its token in the generic-parameter index.
    if (mono_type_get_type(mono_class_get_type(klass)) == kScriptingTypeGenericInstance)
        return true;
    return GetGenericParameterOwners().Owns(mono_class_get_image(klass), mono_class_get_type_token(klass));
}

bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    // The last argument includes interfaces in the test. A null on either side gives false.
    return klass && base && mono_class_is_subclass_of(klass, base, true);
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return HasAttribute(mono_custom_attrs_from_class(klass), attributeClass);
}

ScriptingClassPtr ScriptingClassGetElementClass(ScriptingClassPtr klass) { return mono_class_get_element_class(klass); }
ScriptingClassPtr ScriptingClassGetArrayClass(ScriptingClassPtr elementClass, int rank) { return mono_array_class_get(elementClass, rank); }
int ScriptingClassArrayElementSize(ScriptingClassPtr arrayClass) { return mono_array_element_size(arrayClass); }

int ScriptingClassValueSizeInArray(ScriptingClassPtr klass)
{
    // Asks the one-dimensional array class for its element stride: a 12-byte struct gives 12,
    // while a reference type gives the size of a pointer, not of the object.
    return mono_array_element_size(mono_array_class_get(klass, 1));
}

// Appends the class's own methods without clearing the vector; inherited ones need a walk over the
// parents.
void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& methods)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        methods.push_back(method);
}

void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& fields)
{
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        fields.push_back(field);
}

ScriptingFieldPtr ScriptingClassGetFieldFromName(ScriptingClassPtr klass, const char* name)
{
    // Unlike ScriptingClassGetFields, this lookup also searches the parent classes.
    return mono_class_get_field_from_name(klass, name);
}

bool ScriptingClassIsGenericList(ScriptingClassPtr klass)
{
    // The name carries the arity, so List<int> and the open List<> both match. The image test
    // keeps out a script class that happens to have the same name.
    return klass && std::strcmp(mono_class_get_name(klass), "List`1") == 0 && mono_class_get_image(klass) == mono_get_corlib();
}

ScriptingFieldPtr ScriptingGenericListItemsField(ScriptingClassPtr klass)
{
    if (!ScriptingClassIsGenericList(klass))
        return nullptr;
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(klass, fields);
    // The field is picked by position, not by name, so this depends on the declaration order in
    // the core library's List. Constants and statics count as positions too.
    return fields.size() >= 2 ? fields[1] : nullptr;
}

const char* ScriptingFieldGetName(ScriptingFieldPtr field) { return mono_field_get_name(field); }
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field) { return mono_field_get_flags(field); }
// Access is a number in the low bits, not a set of separate flags. Family access (4) shares a bit
// with public (6), so only a test for equality tells them apart.
bool ScriptingFieldIsPublic(ScriptingFieldPtr field) { return (mono_field_get_flags(field) & 0xF) == MONO_FIELD_ATTR_PUBLIC; }
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field) { return mono_field_get_parent(field); }
int ScriptingFieldGetOffset(ScriptingFieldPtr field) { return static_cast<int>(mono_field_get_offset(field)); }
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field) { return mono_field_get_type(field); }

bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return HasAttribute(mono_custom_attrs_from_field(mono_field_get_parent(field), field), attributeClass);
}

std::vector<std::string> ScriptingFieldGetAttributeTexts(ScriptingFieldPtr field, ScriptingClassPtr attributeClass,
                                                         const char* textField)
{
    std::vector<std::string> texts;
    MonoCustomAttrInfo* attributes = attributeClass ? mono_custom_attrs_from_field(mono_field_get_parent(field), field) : nullptr;
    if (attributes == nullptr)
        return texts;
    // Constructing creates every attribute of the field and runs managed constructors, so the
    // presence of the wanted class is checked first.
    MonoArray* objects = mono_custom_attrs_has_attr(attributes, attributeClass) ? mono_custom_attrs_construct(attributes) : nullptr;
    // The constructed objects live in the managed array, so the native description can go now.
    mono_custom_attrs_free(attributes);
    MonoClassField* text = mono_class_get_field_from_name(attributeClass, textField);
    // The count is 0 when there are no objects or the attribute class has no such field, so the
    // loop is skipped.
    for (uintptr_t i = 0, n = objects && text ? mono_array_length(objects) : 0; i < n; ++i)
    {
        MonoObject* attribute = mono_array_get(objects, MonoObject*, i);
        // The array holds all of the field's attributes. Only the exact class is read; attributes
        // of derived classes are passed over.
        if (attribute == nullptr || mono_object_get_class(attribute) != attributeClass)
            continue;
        MonoString* value = nullptr;
        mono_field_get_value(attribute, text, &value);
        // Null texts are left out, so the result can be shorter than the number of attributes.
        if (value != nullptr)
            texts.push_back(ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(value)));
    }
    return texts;
}

std::string ScriptingFieldUnsupportedEnumMessage(ScriptingFieldPtr field)
{
    const std::string typeName = ScriptingTypeGetName(mono_field_get_type(field));
    // Reads for example: Unsupported enum type 'Game.Mode' used for field 'mode' in class 'Door'.
    return "Unsupported enum type '" + typeName + "' used for field '" + mono_field_get_name(field) +
           "' in class '" + mono_class_get_name(mono_field_get_parent(field)) + "'";
}

ScriptingMethodPtr ScriptingFindMethod(ScriptingClassPtr klass, const char* name, int argumentCount, int flags)
{
    // Starting at the class itself lets an override or a hiding method win over the base version.
    // A null class skips the loop and gives null.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (MonoMethod* method = FindMethodInThisClass(current, name, argumentCount, flags))
            return method;
        if (flags & kScriptingMethodThisClassOnly)
            break;
    }
    return nullptr;
}

ScriptingMethodPtr ScriptingFindMethodByName(const char* assemblyName, const char* nameSpace,
                                             const char* className, const char* methodName)
{
    MonoClass* klass = ScriptingFindClass(assemblyName, nameSpace, className);
    return klass ? ScriptingFindMethod(klass, methodName, -1, 0) : nullptr;
}

ScriptingMethodPtr ScriptingFindMethodInClassHierarchy(ScriptingClassPtr klass, const char* name, int flags)
{
    return klass ? ScriptingFindMethod(klass, name, -1, flags) : nullptr;
}

// The stop class itself is not searched. If it is null or not an ancestor, the search runs to the
// top of the hierarchy.
ScriptingMethodPtr ScriptingFindMethodBelowClass(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    for (MonoClass* current = klass; current != nullptr && current != stopClass; current = mono_class_get_parent(current))
        if (MonoMethod* method = ScriptingFindMethod(current, name, -1, kScriptingMethodThisClassOnly))
            return method;
    return nullptr;
}

const char* ScriptingMethodGetName(ScriptingMethodPtr method) { return mono_method_get_name(method); }

int ScriptingMethodGetArgumentCount(ScriptingMethodPtr method)
{
    // The implicit "this" of an instance method is not counted.
    return static_cast<int>(mono_signature_get_param_count(mono_method_signature(method)));
}

ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int index)
{
    void* iterator = nullptr;
    int position = 0;
    // The signature can only be read in sequence, so this counts up to the index; one that is
    // negative or too large ends in null.
    while (MonoType* type = mono_signature_get_params(mono_method_signature(method), &iterator))
        if (position++ == index)
            return type;
    return nullptr;
}

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method)
{
    return mono_signature_get_return_type(mono_method_signature(method));
}

ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method) { return mono_method_get_class(method); }

bool ScriptingMethodIsInstance(ScriptingMethodPtr method)
{
    return (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) == 0;
}

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return HasAttribute(mono_custom_attrs_from_method(method), attributeClass);
}

ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    const uint32_t flags = mono_method_get_flags(method, nullptr);
    // Other methods cannot be overridden, so they are returned as they are. A virtual one is
    // replaced by the version the object's own class supplies.
    if ((flags & MONO_METHOD_ATTR_VIRTUAL) && !(flags & MONO_METHOD_ATTR_FINAL))
        return mono_object_get_virtual_method(object, method);
    return method;
}

// The handle is the raw runtime pointer itself, so there is nothing to convert.
ScriptingMethodPtr MakeScriptingMethodPtr(ScriptingMethodPtr rawMethod) { return rawMethod; }

// Climbs past generic classes: starting from Base<int> with the plain parent Component, it returns
// Component.
ScriptingClassPtr ScriptingFirstNonGenericClass(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    MonoClass* current = klass;
    // The stop class is returned even when it is generic, because the walk ends there before
    // testing it.
    while (current != stopClass && ScriptingClassIsGeneric(current))
    {
        MonoClass* parent = mono_class_get_parent(current);
        if (parent == nullptr)
            break;
        current = parent;
    }
    return current;
}
