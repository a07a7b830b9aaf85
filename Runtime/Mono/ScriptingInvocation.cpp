#include "Runtime/Mono/ScriptingInvocation.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// The class a by-value argument is boxed as: the parameter's own class for
// value types and enums (whose width only the method knows), else the
// primitive class of the argument's type code.
MonoClass* BoxingClass(ScriptingArguments::Type type, MonoMethod* method, int index)
{
    switch (type)
    {
    case ScriptingArguments::kBoolean: return mono_get_boolean_class();
    case ScriptingArguments::kInt: return mono_get_int32_class();
    case ScriptingArguments::kFloat: return mono_get_single_class();
    case ScriptingArguments::kIntPtr: return mono_get_intptr_class();
    case ScriptingArguments::kStruct:
    case ScriptingArguments::kEnum:
        if (MonoType* parameter = ScriptingMethodGetParamType(method, index))
            return mono_class_from_mono_type(parameter);
        return type == ScriptingArguments::kEnum ? mono_get_int32_class() : nullptr;
    default: return nullptr;
    }
}

// A value passed without data (a null struct pointer) is a zeroed value of
// the parameter's type; a reference type without data stays null.
MonoObject* ZeroedBox(MonoDomain* domain, MonoClass* klass)
{
    return mono_class_is_valuetype(klass) ? mono_object_new(domain, klass) : nullptr;
}

bool HasNullStruct(ScriptingArguments& arguments)
{
    for (int i = 0; i < arguments.Count(); ++i)
        if (arguments.TypeAt(i) == ScriptingArguments::kStruct && arguments.ArgumentPointers()[i] == nullptr)
            return true;
    return false;
}

ScriptingObjectPtr InvokeWithObjectArray(MonoMethod* method, MonoObject* target, ScriptingArguments& arguments,
                                         ScriptingExceptionPtr* exception)
{
    MonoDomain* domain = mono_domain_get();
    MonoArray* boxed = mono_array_new(domain, mono_get_object_class(), arguments.Count());
    for (int i = 0; i < arguments.Count(); ++i)
    {
        void* pointer = arguments.ArgumentPointers()[i];
        MonoClass* boxingClass = BoxingClass(arguments.TypeAt(i), method, i);
        MonoObject* element = static_cast<MonoObject*>(pointer);
        if (boxingClass)
            element = pointer ? mono_value_box(domain, boxingClass, pointer) : ZeroedBox(domain, boxingClass);
        ScriptingArraySetObject(reinterpret_cast<MonoObject*>(boxed), i, element);
    }
    return mono_runtime_invoke_array(method, target, boxed, exception);
}
}

ScriptingArguments::ScriptingArguments()
{
    std::memset(this, 0, sizeof *this);
}

uint64_t* ScriptingArguments::NextValueSlot()
{
    m_Values[m_Count] = 0;
    return &m_Values[m_Count];
}

void ScriptingArguments::Add(Type type, void* pointer)
{
    m_Pointers[m_Count] = pointer;
    m_Types[m_Count] = type;
    ++m_Count;
}

void ScriptingArguments::AddBoolean(bool value)
{
    uint64_t* slot = NextValueSlot();
    *reinterpret_cast<uint8_t*>(slot) = value ? 1 : 0;
    Add(kBoolean, slot);
}

void ScriptingArguments::AddInt(int value)
{
    uint64_t* slot = NextValueSlot();
    std::memcpy(slot, &value, sizeof value);
    Add(kInt, slot);
}

void ScriptingArguments::AddFloat(float value)
{
    uint64_t* slot = NextValueSlot();
    std::memcpy(slot, &value, sizeof value);
    Add(kFloat, slot);
}

void ScriptingArguments::AddString(const char* utf8) { Add(kString, ScriptingStringNew(utf8)); }
void ScriptingArguments::AddString(const std::string& utf8) { Add(kString, ScriptingStringNewLength(utf8.data(), utf8.size())); }
void ScriptingArguments::AddObject(ScriptingObjectPtr object) { Add(kObject, object); }
void ScriptingArguments::AddStruct(void* value) { Add(kStruct, value); }
void ScriptingArguments::AddArray(ScriptingArrayPtr array) { Add(kArray, array); }

void ScriptingArguments::AddEnum(int value)
{
    uint64_t* slot = NextValueSlot();
    std::memcpy(slot, &value, sizeof value);
    Add(kEnum, slot);
}

void ScriptingArguments::AddIntPtr(void* value)
{
    uint64_t* slot = NextValueSlot();
    std::memcpy(slot, &value, sizeof value);
    Add(kIntPtr, slot);
}

void ScriptingArguments::LimitToMethodParameterCount(ScriptingMethodPtr method)
{
    const int parameterCount = ScriptingMethodGetArgumentCount(method);
    if (parameterCount < m_Count)
        m_Count = parameterCount;
}

ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr method, ScriptingObjectPtr target, ScriptingArguments& arguments,
                                         ScriptingExceptionPtr* exception, int flags)
{
    *exception = nullptr;
    // The runtime reads a by-value argument through its pointer: a null one
    // goes the boxing way, where it becomes a zeroed value.
    if ((flags & kScriptingInvokeConvertArguments) || HasNullStruct(arguments))
        return InvokeWithObjectArray(method, target, arguments, exception);
    return mono_runtime_invoke(method, target, arguments.ArgumentPointers(), exception);
}

ScriptingObjectPtr ScriptingMethodInvokeRaw(ScriptingMethodPtr method, ScriptingObjectPtr target, void** arguments,
                                            ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    return mono_runtime_invoke(method, target, arguments, exception);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Failed(ScriptingExceptionPtr exception)
{
    lastException = exception;
    if (logException)
        ScriptingLogException(exception, contextInstanceID, "");
    return nullptr;
}

// The message methods' path (every Update of every behaviour): the runtime
// call itself, without the raw layer's extra call.
ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    return Finish(mono_runtime_invoke(method, target, nullptr, exception), exception);
}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr target, const char* methodName)
    : ScriptingInvocationNoArgs(ScriptingFindMethod(ScriptingObjectGetClass(target), methodName, -1, 0))
{
    this->target = target;
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : ScriptingInvocationNoArgs(ScriptingFindMethod(klass, methodName, -1, 0))
{
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(ScriptingFindMethodByName(assemblyName, nameSpace, className, methodName))
{
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception, bool convertArguments)
{
    const int flags = convertArguments ? kScriptingInvokeConvertArguments : 0;
    return Finish(ScriptingMethodInvoke(method, target, arguments, exception, flags), exception);
}

bool ScriptingInvocation::InvokeBool(ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr result = Invoke(exception, false);
    return *exception == nullptr && result != nullptr && *static_cast<uint8_t*>(mono_object_unbox(result)) != 0;
}

bool ScriptingInvocation::ArgumentsMatch() const
{
    return ScriptingMethodGetArgumentCount(method) == arguments.Count();
}

ScriptingObjectPtr InvokeDiscardingException(ScriptingInvocationNoArgs& invocation)
{
    ScriptingExceptionPtr exception = nullptr;
    return invocation.Invoke(&exception);
}

ScriptingObjectPtr InvokeIfArgumentsMatch(ScriptingInvocationNoArgs& invocation)
{
    if (!invocation.ArgumentsMatch())
        return nullptr;
    ScriptingExceptionPtr exception = nullptr;
    return invocation.Invoke(&exception);
}

ScriptingObjectPtr InvokeStaticWithObjectArgument(ScriptingMethodPtr method, Object* nativeObject)
{
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(ScriptingWrapperFor(nativeObject));
    invocation.contextInstanceID = 0;
    return InvokeDiscardingException(invocation);
}
