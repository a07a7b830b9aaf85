#pragma once
// Calling managed methods from native code.
//
// An invocation object lives on its caller's stack, is used by one thread
// (attached to the runtime) and allocates nothing on the native heap. A
// managed exception never escapes into native code: it is returned through
// the exception out-parameter, stored as the last exception, and logged
// with the context instance ID unless logging was turned off.
#include <cstdint>
#include <string>

#include "Runtime/Foundation/Types/ScriptingTypes.h"

class Object;

// Up to ten typed arguments with inline storage for the values.
class ScriptingArguments
{
public:
    static constexpr int kCapacity = 10;
    enum Type : int
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,   // a pointer to the value's data
        kArray = 6,
        kEnum = 7,
        kIntPtr = 9,
    };

    ScriptingArguments();
    void AddBoolean(bool value);
    void AddInt(int value);
    void AddFloat(float value);
    void AddString(const char* utf8);
    void AddString(const std::string& utf8);
    void AddObject(ScriptingObjectPtr object);
    void AddStruct(void* value);  // null: the parameter type's zeroed value
    void AddArray(ScriptingArrayPtr array);
    void AddEnum(int value);
    void AddIntPtr(void* value);
    // Drops trailing arguments that the method does not take.
    void LimitToMethodParameterCount(ScriptingMethodPtr method);

    int Count() const { return m_Count; }
    Type TypeAt(int index) const { return static_cast<Type>(m_Types[index]); }
    // What the runtime receives per argument: a value's slot or the reference itself.
    void** ArgumentPointers() { return m_Pointers; }

private:
    void Add(Type type, void* pointer);
    uint64_t* NextValueSlot();

    uint64_t m_Values[kCapacity];
    void* m_Pointers[kCapacity];
    int32_t m_Types[kCapacity];
    int32_t m_Count;
};

// Flags of ScriptingMethodInvoke.
enum { kScriptingInvokeConvertArguments = 1 };

// Calls the method. With kScriptingInvokeConvertArguments the arguments are
// boxed into an object array that the runtime converts to the parameter
// types; otherwise the argument pointers go to the runtime as they are. A
// thrown exception comes back through `exception` with a null result; value
// results come back boxed.
ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr method, ScriptingObjectPtr target, ScriptingArguments& arguments,
                                         ScriptingExceptionPtr* exception, int flags);
ScriptingObjectPtr ScriptingMethodInvokeRaw(ScriptingMethodPtr method, ScriptingObjectPtr target, void** arguments,
                                            ScriptingExceptionPtr* exception);

// The runtime's native entry into one parameterless method, called without
// the runtime's general invoke (which looks its wrapper up and boxes a value
// result on every call). Made for methods of reference types (or static
// ones) returning nothing, a reference or a bool, whose body the runtime
// cannot inline into the entry (a thrown exception's trace would name the
// entry instead of the method); anything else, and a runtime that cannot
// make one, gives kNoThunk and the general invoke. Exceptions come back
// through the same out-parameter; their trace ends with the entry's frame,
// which the exception log leaves out (ScriptingLogException, throughThunk).
struct ScriptingMethodThunk
{
    enum Kind : uint8_t { kNoThunk, kReturnsNothing, kReturnsObject, kReturnsBoolean };
    void* entry = nullptr;
    Kind kind = kNoThunk;
};
// Made once per method and kept while the runtime lives; any attached thread.
ScriptingMethodThunk ScriptingMethodThunkFor(ScriptingMethodPtr method);

// A call without arguments (the message methods: Update, Start and the like).
class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethodPtr method) : method(method) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    // True when nothing was thrown and the (boolean) result is true.
    bool InvokeBool(ScriptingExceptionPtr* exception);
    virtual bool ArgumentsMatch() const { return true; }

    ScriptingMethodPtr method = nullptr;       // tested by the caller before invoking
    ScriptingMethodThunk thunk;                // the method's, for a call without arguments; else none
    ScriptingObjectPtr target = nullptr;       // null for a static method
    int contextInstanceID = 0;                 // object the exception log refers to
    bool logException = true;
    ScriptingExceptionPtr lastException = nullptr;

protected:
    ScriptingObjectPtr Finish(ScriptingObjectPtr result, ScriptingExceptionPtr* exception)
    {
        return *exception == nullptr ? result : Failed(*exception);
    }

private:
    // Stores and (with the log flag) logs a thrown exception; null.
    ScriptingObjectPtr Failed(ScriptingExceptionPtr exception);
};

// A parameterless method and its native entry, for a caller that keeps the
// target and the exception log's context itself (a coroutine keeps
// MoveNext's and Current's beside its one enumerator), so a record holding
// several stays small.
struct ScriptingMethodCall
{
    ScriptingMethodPtr method = nullptr;
    ScriptingMethodThunk thunk;  // ScriptingMethodThunkFor(method)
};
// ScriptingInvocationNoArgs's Invoke and InvokeBool for such a call on
// `target`. A thrown exception comes back through `exception` (null when
// nothing was thrown) and is not logged: the caller logs it with
// ScriptingLogCallException, so the call itself keeps no context.
ScriptingObjectPtr ScriptingInvokeCall(const ScriptingMethodCall& call, ScriptingObjectPtr target,
                                       ScriptingExceptionPtr* exception);
bool ScriptingInvokeCallBool(const ScriptingMethodCall& call, ScriptingObjectPtr target, ScriptingExceptionPtr* exception);
// Logs what the call threw, with the instance ID of the object it concerns,
// as an invocation with that context does.
[[gnu::cold]] void ScriptingLogCallException(const ScriptingMethodCall& call, ScriptingExceptionPtr exception,
                                             int contextInstanceID);

// A call with a typed argument list.
class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethodPtr method) : ScriptingInvocationNoArgs(method) {}
    ScriptingInvocation(ScriptingObjectPtr target, const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override { return Invoke(exception, false); }
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception, bool convertArguments);
    bool ArgumentsMatch() const override;

    ScriptingArguments arguments;
};

// The per-frame message call (Update and the like) of an instance method
// without parameters whose result is not wanted: through its thunk when it
// has one, else the general invoke; a thrown exception is logged with the
// context instance ID. False when one was thrown.
bool ScriptingInvokeDiscardingResult(ScriptingMethodPtr method, const ScriptingMethodThunk& thunk, ScriptingObjectPtr target,
                                     int contextInstanceID);
// Invokes with an exception out-parameter of its own: a thrown exception is only logged and stored.
ScriptingObjectPtr InvokeDiscardingException(ScriptingInvocationNoArgs& invocation);
// Null without calling when the arguments do not match the method.
ScriptingObjectPtr InvokeIfArgumentsMatch(ScriptingInvocationNoArgs& invocation);
// Calls a static method with the wrapper of `nativeObject`; exceptions are logged with context 0.
ScriptingObjectPtr InvokeStaticWithObjectArgument(ScriptingMethodPtr method, Object* nativeObject);
