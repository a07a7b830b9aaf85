#include "Runtime/Mono/ScriptingInvocation.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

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

// The thunk's C forms: the receiver (absent for a static method), then the
// exception out-parameter.
using ThunkReturningObject = MonoObject* (*)(MonoObject*, MonoObject**);
using ThunkReturningBoolean = MonoBoolean (*)(MonoObject*, MonoObject**);
using StaticThunkReturningObject = MonoObject* (*)(MonoObject**);
using StaticThunkReturningBoolean = MonoBoolean (*)(MonoObject**);

// Method implementation flags (ECMA-335) that decide whether the runtime
// may inline a body into its caller.
constexpr uint32_t kImplNoInlining = 0x0008;
constexpr uint32_t kImplSynchronized = 0x0020;
constexpr uint32_t kImplAggressiveInlining = 0x0100;

// The runtime's inlining limit in bytes of IL: bodies shorter than this are inlined.
uint32_t InlineLimit()
{
    static const uint32_t limit = [] {
        const char* setting = std::getenv("MONO_INLINELIMIT");
        return setting ? uint32_t(std::strtoul(setting, nullptr, 10)) : 20u;
    }();
    return limit;
}

// A body that only returns a field of its receiver, as compilers write a
// getter: leading nops, ldarg.0, ldfld, then ret or a store, branch and load
// of a local before it.
bool ReturnsAReceiverField(const unsigned char* code, uint32_t size)
{
    static const unsigned char kReturn[] = {0x2A};                                // ret
    static const unsigned char kThroughLocal[] = {0x0A, 0x38, 0, 0, 0, 0, 0x06, 0x2A};  // stloc.0, br +0, ldloc.0, ret
    static const unsigned char kThroughLocalShort[] = {0x0A, 0x2B, 0, 0x06, 0x2A};  // the same with br.s
    uint32_t at = 0;
    while (at < size && code[at] == 0x00)  // nop
        ++at;
    if (size - at < 7 || code[at] != 0x02 || code[at + 1] != 0x7B)  // ldarg.0, ldfld <token>
        return false;
    at += 6;
    auto endsWith = [&](const unsigned char* tail, uint32_t length) {
        return size - at == length && std::memcmp(code + at, tail, length) == 0;
    };
    return endsWith(kReturn, sizeof kReturn) || endsWith(kThroughLocal, sizeof kThroughLocal) ||
           endsWith(kThroughLocalShort, sizeof kThroughLocalShort);
}

// A thunk is a wrapper that calls the method directly, and the runtime may
// inline a small body into it: an exception thrown there would name the
// wrapper instead of the method in its stack trace. Such methods take the
// general invoke unless the body only returns a field of its receiver (it
// cannot throw: an iterator's Current). Conservative: true when unsure.
bool MayBeInlinedObservably(MonoMethod* method)
{
    uint32_t implFlags = 0;
    mono_method_get_flags(method, &implFlags);
    if (implFlags & (kImplNoInlining | kImplSynchronized))
        return false;
    MonoMethodHeader* header = mono_method_get_header(method);
    if (header == nullptr)
        return true;
    uint32_t size = 0, maxStack = 0;
    const unsigned char* code = mono_method_header_get_code(header, &size, &maxStack);
    const bool hasClauses = mono_method_header_get_num_clauses(header) > 0;
    const bool readsAField = ReturnsAReceiverField(code, size);
    mono_metadata_free_mh(header);
    if (readsAField)
        return false;
    if (implFlags & kImplAggressiveInlining)
        return true;
    return !hasClauses && size < InlineLimit();
}

ScriptingMethodThunk::Kind ThunkKindOf(MonoMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    MonoClass* klass = mono_method_get_class(method);
    const bool instance = signature && mono_signature_is_instance(signature);
    if (signature == nullptr || mono_signature_get_param_count(signature) != 0 ||
        (instance && mono_class_is_valuetype(klass)))
        return ScriptingMethodThunk::kNoThunk;
    MonoType* returned = mono_signature_get_return_type(signature);
    if (mono_type_is_byref(returned) || MayBeInlinedObservably(method))
        return ScriptingMethodThunk::kNoThunk;
    switch (mono_type_get_type(returned))
    {
    case MONO_TYPE_VOID: return ScriptingMethodThunk::kReturnsNothing;
    case MONO_TYPE_BOOLEAN: return ScriptingMethodThunk::kReturnsBoolean;
    default: return mono_type_is_reference(returned) ? ScriptingMethodThunk::kReturnsObject : ScriptingMethodThunk::kNoThunk;
    }
}

ScriptingMethodThunk MakeThunk(MonoMethod* method)
{
    ScriptingMethodThunk made;
    made.kind = ThunkKindOf(method);
    if (made.kind != ScriptingMethodThunk::kNoThunk)
        made.entry = mono_method_get_unmanaged_thunk(method);
    if (made.entry == nullptr)
        made.kind = ScriptingMethodThunk::kNoThunk;
    return made;
}

bool IsStatic(MonoMethod* method)
{
    return !mono_signature_is_instance(mono_method_signature(method));
}

// A thunk's call; a bool result comes back through `boolean`, null returned.
ScriptingObjectPtr CallThunk(const ScriptingMethodThunk& thunk, MonoMethod* method, MonoObject* target, bool& boolean,
                             MonoObject** exception)
{
    const bool isStatic = target == nullptr && IsStatic(method);
    if (thunk.kind == ScriptingMethodThunk::kReturnsBoolean)
    {
        boolean = isStatic ? reinterpret_cast<StaticThunkReturningBoolean>(thunk.entry)(exception) != 0
                           : reinterpret_cast<ThunkReturningBoolean>(thunk.entry)(target, exception) != 0;
        return nullptr;
    }
    // A method returning nothing leaves the result register undefined.
    ScriptingObjectPtr result = isStatic ? reinterpret_cast<StaticThunkReturningObject>(thunk.entry)(exception)
                                         : reinterpret_cast<ThunkReturningObject>(thunk.entry)(target, exception);
    return thunk.kind == ScriptingMethodThunk::kReturnsObject ? result : nullptr;
}
}

ScriptingMethodThunk ScriptingMethodThunkFor(ScriptingMethodPtr method)
{
    static std::mutex mutex;
    static std::unordered_map<ScriptingMethodPtr, ScriptingMethodThunk> thunks;
    if (method == nullptr)
        return {};
    std::lock_guard<std::mutex> lock(mutex);
    auto found = thunks.find(method);
    if (found == thunks.end())
        found = thunks.emplace(method, MakeThunk(method)).first;
    return found->second;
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

namespace
{
// A parameterless method's call through its entry, else the general invoke;
// a bool result comes back boxed. A thrown exception is left in *exception.
[[gnu::always_inline]] inline ScriptingObjectPtr CallWithoutArguments(const ScriptingMethodThunk& thunk,
                                                                     MonoMethod* method, MonoObject* target,
                                                                     MonoObject** exception)
{
    *exception = nullptr;
    if (thunk.kind == ScriptingMethodThunk::kNoThunk)
        return mono_runtime_invoke(method, target, nullptr, exception);
    bool boolean = false;
    ScriptingObjectPtr result = CallThunk(thunk, method, target, boolean, exception);
    if (thunk.kind == ScriptingMethodThunk::kReturnsBoolean && *exception == nullptr)
    {
        MonoBoolean value = boolean;
        result = mono_value_box(mono_domain_get(), mono_get_boolean_class(), &value);
    }
    return result;
}

// The call of an entry returning a bool: true when nothing was thrown and it answered true.
[[gnu::always_inline]] inline bool CallBooleanThunk(const ScriptingMethodThunk& thunk, MonoMethod* method,
                                                   MonoObject* target, MonoObject** exception)
{
    *exception = nullptr;
    bool boolean = false;
    CallThunk(thunk, method, target, boolean, exception);
    return *exception == nullptr && boolean;
}

bool IsBoxedTrue(ScriptingObjectPtr result)
{
    return result != nullptr && *static_cast<uint8_t*>(mono_object_unbox(result)) != 0;
}

[[gnu::noinline, gnu::cold]] void LogCallException(ScriptingExceptionPtr exception, int contextInstanceID,
                                                   const ScriptingMethodThunk& thunk)
{
    ScriptingLogException(exception, contextInstanceID, "", thunk.kind != ScriptingMethodThunk::kNoThunk);
}
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Failed(ScriptingExceptionPtr exception)
{
    lastException = exception;
    if (logException)
        LogCallException(exception, contextInstanceID, thunk);
    return nullptr;
}

// The parameterless calls' path (messages, coroutine steps): the thunk, or
// the runtime call itself without the raw layer's extra call.
ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* exception)
{
    return Finish(CallWithoutArguments(thunk, method, target, exception), exception);
}

bool ScriptingInvocationNoArgs::InvokeBool(ScriptingExceptionPtr* exception)
{
    if (thunk.kind != ScriptingMethodThunk::kReturnsBoolean)
    {
        ScriptingObjectPtr result = Invoke(exception);
        return *exception == nullptr && IsBoxedTrue(result);
    }
    const bool result = CallBooleanThunk(thunk, method, target, exception);
    Finish(nullptr, exception);
    return result;
}

// Flattened: the entry's call is inline, so a step of a coroutine makes one
// call of its own for each of its two managed calls.
[[gnu::flatten]] ScriptingObjectPtr ScriptingInvokeCall(const ScriptingMethodCall& call, ScriptingObjectPtr target,
                                                        ScriptingExceptionPtr* exception)
{
    return CallWithoutArguments(call.thunk, call.method, target, exception);
}

[[gnu::flatten]] bool ScriptingInvokeCallBool(const ScriptingMethodCall& call, ScriptingObjectPtr target,
                                              ScriptingExceptionPtr* exception)
{
    if (call.thunk.kind != ScriptingMethodThunk::kReturnsBoolean)
    {
        ScriptingObjectPtr result = ScriptingInvokeCall(call, target, exception);
        return *exception == nullptr && IsBoxedTrue(result);
    }
    return CallBooleanThunk(call.thunk, call.method, target, exception);
}

void ScriptingLogCallException(const ScriptingMethodCall& call, ScriptingExceptionPtr exception, int contextInstanceID)
{
    LogCallException(exception, contextInstanceID, call.thunk);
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

bool ScriptingInvocation::ArgumentsMatch() const
{
    return ScriptingMethodGetArgumentCount(method) == arguments.Count();
}

bool ScriptingInvokeDiscardingResult(ScriptingMethodPtr method, const ScriptingMethodThunk& thunk, ScriptingObjectPtr target,
                                     int contextInstanceID)
{
    ScriptingExceptionPtr exception = nullptr;
    if (thunk.kind == ScriptingMethodThunk::kNoThunk)
    {
        mono_runtime_invoke(method, target, nullptr, &exception);
    }
    else
    {
        bool boolean = false;
        CallThunk(thunk, method, target, boolean, &exception);
    }
    if (exception == nullptr)
        return true;
    ScriptingLogException(exception, contextInstanceID, "", thunk.kind != ScriptingMethodThunk::kNoThunk);
    return false;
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
