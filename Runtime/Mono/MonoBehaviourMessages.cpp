// Calling one script method with at most one argument (start methods,
// messages sent by name) and delivering the engine's messages to scripts.
#include <cmath>
#include <limits>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
// Message option: not delivered to disabled behaviours.
constexpr int kMessageSkipsDisabled = 4;

// Engine-message parameter type codes.
enum : int
{
    // HandleEngineMessage passes int, bool and float by value from the message data, while the
    // other codes go through EngineMessageArgument. A code outside this list also ends there and
    // is treated as an engine object to wrap.
    kParameterNone = 0,
    kParameterInt = 100000,
    kParameterBool = 100001,
    kParameterFloat = 100002,
    kParameterManagedObject = 100003,
    kParameterCollision = 100004,
    kParameterCollision2D = 100007,
};

// Reads the value stored directly behind the object header. There is no check of the boxed type,
// so T has to be the type that was boxed.
template<class T>
T Unbox(ScriptingObjectPtr boxed)
{
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(boxed) + kScriptingObjectHeaderSize);
}

// The pointer leads into the managed object itself, not to a copy, so the boxed object has to stay
// alive while the pointer is in use.
void* BoxedData(ScriptingObjectPtr boxed)
{
    return reinterpret_cast<char*>(boxed) + kScriptingObjectHeaderSize;
}

// Truncation toward zero that saturates at the int range; NaN gives 0.
int SaturatingTruncate(double value)
{
    // NaN is tested first because it fails both range comparisons below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(value))
        return 0;
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined. 3e9 gives 2147483647, and -2.9 passes both tests and gives -2.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

// Beyond the float range a double becomes the infinity of its sign.
float NarrowToFloat(double value)
{
    // 1e39 becomes positive infinity and -1e39 negative infinity. NaN fails the comparison and
    // stays NaN through the plain conversion.
    if (std::fabs(value) > double(std::numeric_limits<float>::max()))
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return float(value);
}

// Widens to double, which holds each 32-bit integer and each float exactly, so the later narrowing
// is the only place where precision can be lost. The default case reads an int32, so callers must
// pass only the three kinds that AddMatchingArgument counts as numeric.
double AsDouble(ScriptingObjectPtr boxed, int kind)
{
    switch (kind)
    {
    case kScriptingTypeR4: return Unbox<float>(boxed);
    case kScriptingTypeR8: return Unbox<double>(boxed);
    default: return Unbox<int32_t>(boxed);
    }
}

// Storage for a converted argument: it must outlive the invocation.
struct ConvertedValue
{
    double asDouble = 0;
};

// Adds the argument to the invocation by the first rule that matches the
// parameter; false when none does.
bool AddMatchingArgument(ScriptingArguments& arguments, ScriptingTypePtr parameterType, ScriptingObjectPtr argument,
                         ConvertedValue& converted)
{
    // The order of the rules matters: an identical primitive kind is passed through untouched,
    // then come the numeric conversions, then the reference and struct rules. The argument must
    // not be null, since its class is read at once.
    const int parameterKind = ScriptingTypeGetKind(parameterType);
    ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
    const int argumentKind = ScriptingTypeGetKind(ScriptingClassGetType(argumentClass));
    // The range test relies on the primitive kinds being numbered in one run from Boolean to R8.
    const bool primitive = argumentKind >= kScriptingTypeBoolean && argumentKind <= kScriptingTypeR8;
    // Only int, float and double convert into each other. Other primitives, such as a bool, need a
    // parameter of exactly their own kind or are left to the reflection path.
    const bool numeric = argumentKind == kScriptingTypeI4 || argumentKind == kScriptingTypeR4 || argumentKind == kScriptingTypeR8;
    if (parameterKind >= kScriptingTypeBoolean && parameterKind <= kScriptingTypeR8 && primitive && argumentKind == parameterKind)
    {
        arguments.AddStruct(BoxedData(argument));
        return true;
    }
    // An int 7 for a double parameter becomes 7.0. The arguments receive an address here, so the
    // value goes into the caller's storage and not into a local of this function.
    if (parameterKind == kScriptingTypeR8 && numeric)
    {
        converted.asDouble = AsDouble(argument, argumentKind);
        arguments.AddStruct(&converted.asDouble);
        return true;
    }
    // A double of 0.1 is rounded to the nearest float, and one of 1e39 arrives as infinity.
    if (parameterKind == kScriptingTypeR4 && numeric)
    {
        arguments.AddFloat(NarrowToFloat(AsDouble(argument, argumentKind)));
        return true;
    }
    // A float of 2.9 arrives as 2, and a double of 1e12 as the largest int.
    if (parameterKind == kScriptingTypeI4 && numeric)
    {
        arguments.AddInt(SaturatingTruncate(AsDouble(argument, argumentKind)));
        return true;
    }
    ScriptingClassPtr parameterClass = ScriptingClassFromType(parameterType);
    switch (parameterKind)
    {
    case kScriptingTypeString:
        if (argumentKind != kScriptingTypeString)
            return false;
        arguments.AddObject(argument);
        return true;
    // A struct is passed as raw bytes, so the class has to be identical: a different struct would
    // be read with the wrong layout.
    case kScriptingTypeValueType:
        if (argumentClass != parameterClass)
            return false;
        arguments.AddStruct(BoxedData(argument));
        return true;
    case kScriptingTypeClass:
        if (!ScriptingClassIsSubclassOf(argumentClass, parameterClass))
            return false;
        arguments.AddObject(argument);
        return true;
    case kScriptingTypeObject:
        arguments.AddObject(argument);
        return true;
    // An int sent to a bool parameter ends here: the kinds differ and no numeric rule targets
    // bool. The false result makes InvokeMessageMethod use the reflection path.
    default:
        return false;
    }
}
}

// Without a managed instance there is nothing to call, so the answer is null even when the class
// has such a method. The search includes base classes and skips static methods.
ScriptingMethodPtr MonoBehaviour::FindMessageMethod(const char* name) const
{
    if (!GetInstance())
        return nullptr;
    return ScriptingFindMethodInClassHierarchy(GetClass(), name, kScriptingMethodInstanceOnly);
}

// Tries the cheap direct call first and falls back to the managed invokeMember helper when the
// argument fits no rule. A null result can mean a null return value, a rejected call or an
// exception, so the caller has to look at the exception as well.
ScriptingObjectPtr MonoBehaviour::InvokeMessageMethod(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                      ScriptingExceptionPtr* exception)
{
    const int parameterCount = ScriptingMethodGetArgumentCount(method);
    ScriptingInvocation invocation(method);
    invocation.target = GetInstance();
    invocation.contextInstanceID = GetInstanceID();
    // The exception is handed back through the out parameter, so logging it is left to the caller,
    // as InvokeMethodOrCoroutineChecked does.
    invocation.logException = false;
    // A method without parameters is called even when an argument was sent; the argument is
    // dropped without a message.
    if (parameterCount == 0)
        return invocation.Invoke(exception);
    const char* name = ScriptingMethodGetName(method);
    // A null argument counts as no argument, so a one-parameter method sent null is reported as
    // called "with no parameters" and does not run. Methods with two or more parameters are
    // refused in either case.
    if (!argument || parameterCount > 1)
    {
        ErrorStringObject(std::string("Failed to call function ") + name + " of class " + GetScriptClassName() +
                              "\nCalling function " + name + (argument ? " with 1 parameter" : " with no parameters") +
                              " but the function requires " + std::to_string(parameterCount) + ".",
                          GetInstanceID());
        return nullptr;
    }
    // Declared beside the invocation because the argument list may hold its address until Invoke
    // has run.
    ConvertedValue converted;
    if (AddMatchingArgument(invocation.arguments, ScriptingMethodGetParamType(method, 0), argument, converted))
        return invocation.Invoke(exception);
    // No rule matched: the managed side converts by reflection.
    ScriptingInvocation byName(GetCommonScriptingClasses().invokeMember);
    // Without the managed helper the call ends with null and no exception.
    if (!byName.method)
        return nullptr;
    byName.contextInstanceID = GetInstanceID();
    byName.logException = false;
    // The instance travels as the first argument, not as the target, followed by the method name
    // and the unconverted argument.
    byName.arguments.AddObject(GetInstance());
    byName.arguments.AddString(name);
    byName.arguments.AddObject(argument);
    return byName.Invoke(exception);
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingExceptionPtr exception = nullptr;
    // Read before the call so that logging an exception does not depend on this object after
    // script code has run.
    const int instanceID = GetInstanceID();
    ScriptingObjectPtr result = InvokeMessageMethod(method, argument, &exception);
    if (exception)
    {
        ScriptingLogException(exception, instanceID, "");
        return nullptr;
    }
    // Only a non-null return value is offered as a coroutine; a void method ends here with null.
    return result ? TryStartCoroutine(method, result) : nullptr;
}

// Engine messages occupy the method slots after the fixed script methods, so message 3 is found at
// kScriptMethodSlotCount + 3. The enabled state is not considered here; HandleEngineMessage tests
// it at delivery.
bool MonoBehaviour::CanHandleEngineMessage(Object* receiver, int messageID, MessageData&)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    return behaviour.GetInstance() && behaviour.GetMethod(kScriptMethodSlotCount + messageID);
}

// A null result is still a valid argument. Only a false matches tells the caller to drop the
// message.
ScriptingObjectPtr MonoBehaviour::EngineMessageArgument(int messageID, MessageData& data, ScriptingMethodPtr method,
                                                        bool& matches)
{
    matches = true;
    switch (data.type)
    {
    case kParameterCollision:
    {
        IPhysics* physics = GetIPhysics();
        // Without the physics module the script is still called, with a null collision.
        return physics ? physics->CreateScriptCollision(data.data.object) : nullptr;
    }
    case kParameterCollision2D:
    {
        IPhysics2D* physics = GetIPhysics2D();
        return physics ? static_cast<ScriptingObjectPtr>(physics->ConvertCollisionToManaged(data.data.object)) : nullptr;
    }
    case kParameterManagedObject:
    {
        // The type is compared only when there is an object and the method declares a parameter. A
        // handler without parameters accepts any object, and a null object fits any handler.
        ScriptingObjectPtr object = static_cast<ScriptingObjectPtr>(data.managedObject);
        ScriptingTypePtr parameterType =
            object && ScriptingMethodGetArgumentCount(method) > 0 ? ScriptingMethodGetParamType(method, 0) : nullptr;
        ScriptingClassPtr parameterClass = parameterType ? ScriptingClassFromType(parameterType) : nullptr;
        ScriptingClassPtr objectClass = object ? ScriptingObjectGetClass(object) : nullptr;
        if (parameterClass && !ScriptingClassIsSubclassOf(objectClass, parameterClass))
        {
            ErrorStringObject(std::string(ScriptingMethodGetName(method)) + " couldn't be called because the expected parameter " +
                                  ScriptingClassGetName(parameterClass) + " doesn't match " +
                                  ScriptingClassGetName(objectClass) + ".",
                              GetInstanceID());
            matches = false;
        }
        return object;
    }
    default: return ScriptingWrapperFor(data.data.object);
    }
}

void MonoBehaviour::HandleEngineMessage(Object* receiver, int messageID, MessageData& data)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingMethodPtr method = instance ? behaviour.GetMethod(kScriptMethodSlotCount + messageID) : nullptr;
    if (!method || !behaviour.IsRunnable())
        return;
    // The option bit is tested only for disabled behaviours, so a message without it reaches them
    // too.
    if (!behaviour.GetEnabled() && (GetMessageHandler().GetMessageIdentifier(messageID).options & kMessageSkipsDisabled))
        return;
    ScriptingInvocation invocation(method);
    invocation.target = instance;
    invocation.contextInstanceID = behaviour.GetInstanceID();
    switch (data.type)
    {
    case kParameterNone: break;
    case kParameterInt: invocation.arguments.AddInt(data.data.intValue); break;
    case kParameterBool: invocation.arguments.AddBoolean(data.data.intValue != 0); break;
    case kParameterFloat: invocation.arguments.AddFloat(data.data.floatValue); break;
    default:
    {
        bool matches = true;
        ScriptingObjectPtr argument = behaviour.EngineMessageArgument(messageID, data, method, matches);
        if (!matches)
            return;
        invocation.arguments.AddObject(argument);
    }
    }
    // Scripts may leave out the parameter: a collision handler declared without one gets its
    // argument list cut from one entry to none.
    invocation.arguments.LimitToMethodParameterCount(method);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // The script may have destroyed its own behaviour during the call. The managed instance's
    // cached native pointer is therefore checked before the behaviour is touched again.
    if (result && !exception && ScriptingObjectGetCachedPtr(instance))
        behaviour.TryStartCoroutine(method, result);
}
