#pragma once
// Bindings: native functions that implement managed members declared
// `extern` with [MethodImpl(MethodImplOptions.InternalCall)].
//
// Naming: a binding is registered under "Namespace.Class::Member" without
// parameter types ("KyvexEngine.Transform::INTERNAL_get_position"). The
// runtime resolves a member on its first call by its full signature first,
// then by the name cut at the "(", and keeps the pointer.
//
// Calling convention of every binding: the receiver first (a managed
// reference) for instance members, then the parameters in order. Booleans
// arrive and leave as one byte (uint8_t, not zero = true); enums as their
// underlying integer; objects, strings and arrays as references; value types
// of INTERNAL_ members as pointers to the managed storage.
//
// Every binding is registered through SCRIPTING_BINDING, which wraps it so
// that a managed exception raised inside (ScriptingRaise*) unwinds the
// binding's C++ frames, destructors included, and is then raised in the
// calling script. No C++ exception ever crosses into the runtime.
//
// Registration runs once, on the main thread, after the runtime has started
// and before managed code runs; nothing is unregistered.
#include <exception>
#include <initializer_list>
#include <type_traits>
#include <string>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"

// Enters (or replaces) the binding of `name`; the name is copied. A name
// with parameter types ("Ns.Class::Member(System.Single)") is also entered
// under the name before the "(", where the runtime finds it.
void ScriptingAddInternalCall(const char* name, const void* function);
// One member's binding, by its member name alone.
struct ScriptingMemberBinding
{
    const char* member;
    const void* function;
};
// Enters the bindings of one class: each under "<classPrefix><member>"
// (classPrefix as "KyvexEngine.Event::").
void ScriptingAddInternalCalls(const char* classPrefix, std::initializer_list<ScriptingMemberBinding> bindings);
// The function the runtime would bind to a member with this signature text
// ("Ns.Class::Member(type,type)"): exact name first, then the name before
// the first "("; null when neither was registered.
const void* ScriptingLookupInternalCall(const char* signature);
// Number of distinct binding names registered so far.
size_t ScriptingInternalCallCount();
// Number of those whose name starts with `classPrefix` ("KyvexEngine.Camera::").
size_t ScriptingInternalCallCount(const char* classPrefix);

// The wrapper around a binding `Function`; see the header comment.
template <auto Function>
struct ScriptingBindingThunk;

template <typename Result, typename... Arguments, Result (*Function)(Arguments...)>
struct ScriptingBindingThunk<Function>
{
    static Result Call(Arguments... arguments) noexcept
    {
        try
        {
            return Function(arguments...);
        }
        catch (const ScriptingExceptionCarrier& carrier)
        {
            carrier.SetPendingInRuntime();
        }
        catch (const std::exception& failure)
        {
            ScriptingSetPendingEngineFailure(failure.what());
        }
        catch (...)
        {
            ScriptingSetPendingEngineFailure("Unknown native failure in a binding");
        }
        if constexpr (!std::is_void_v<Result>)
            return Result();
    }
};

#define SCRIPTING_BINDING(function) reinterpret_cast<const void*>(&ScriptingBindingThunk<&function>::Call)

// The native object behind a managed engine object received by a binding;
// a null receiver or a dead native object raises NullReferenceException
// with an empty message. Never looks the object up by instance ID.
template <typename T>
T& ScriptingGetNativeReceiver(ScriptingObjectPtr object)
{
    void* native = ScriptingObjectGetCachedPtr(object);
    if (native == nullptr)
        ScriptingRaiseNullExceptionObject(object);
    return *static_cast<T*>(native);
}

// The native object behind a managed object argument, or null (null or dead).
template <typename T>
T* ScriptingGetNativeObject(ScriptingObjectPtr object)
{
    return static_cast<T*>(ScriptingObjectGetCachedPtr(object));
}

// A binding's view of a string argument: one word, the managed string (null allowed).
class ICallString
{
public:
    bool IsNull() const { return m_String == nullptr; }
    // UTF-8 copy; the empty string for null.
    std::string ToUTF8() const { return ScriptingStringToUTF8(m_String); }
    std::string AsUTF8() const { return ToUTF8(); }

private:
    ScriptingStringPtr m_String;
};
static_assert(sizeof(ICallString) == sizeof(void*), "ICallString is passed as the managed string reference itself");
