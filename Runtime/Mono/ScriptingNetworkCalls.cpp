/*
 * Turns arriving network calls into script method invocations and lets an observed script exchange
 * its state through a managed stream object. The network layer enters through one hook object,
 * which picks the script and method and hands over to InvokeRPCMethod. That function walks the
 * parameter types, builds the arguments from the payload, invokes the method and offers its result
 * as a coroutine. The payload and the StatePacker laid over it are read in turn from the same
 * position, so arguments must be decoded strictly in parameter order. Nothing is invoked until the
 * whole list has been decoded.
 */
#include "Runtime/Mono/ScriptingNetworkCalls.h"

#include <array>
#include <cstring>
#include <string>

#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScripting.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"

namespace
{
// Element kinds of the runtime's type signatures.
enum NetworkArgumentKind : int
{
    kArgumentBool = 2,
    kArgumentByte = 5,
    kArgumentInt = 8,
    kArgumentFloat = 12,
    kArgumentString = 14,
    kArgumentValueType = 17,
    kArgumentArray = 29,
};

// The managed NetworkMessageInfo: the timestamp, the sender's NetworkPlayer
// (its index) and the NetworkViewID (level prefix, ID, type), in that order.
struct ManagedNetworkMessageInfo
{
    double timestamp;
    int32_t sender;
    NetworkViewID viewID;
};
// Values of this struct are handed to managed code as raw bytes, so the layout is pinned: 8 bytes
// of timestamp, 4 of sender and 12 of view ID make 24 with no padding between them.
static_assert(sizeof(NetworkViewID) == 12 && sizeof(ManagedNetworkMessageInfo) == 24);

// Values of one call's struct arguments, each in a 16-byte-aligned slot.
struct alignas(16) ArgumentStructSlot
{
    // 32 bytes leave room for the largest value written here, the 24-byte message info.
    uint8_t bytes[32];
};

void LogCallError(const Object* context, const std::string& text)
{
    // The text goes in as an argument of "%s", so a percent sign inside a method or object name is
    // not read as a format. Without a manager the plain object log takes over, with ID 0 when
    // there is no context.
    if (const NetworkManager* manager = GetNetworkManagerPtr())
        manager->LogError(context, "%s", text.c_str());
    else
        ObjectLogError(text, context ? context->GetInstanceID() : 0);
}

// Bytes of one element of an array argument, or 0 for an element kind that
// cannot travel.
int ArrayElementSize(ScriptingClassPtr elementClass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    switch (ScriptingTypeGetKind(ScriptingClassGetType(elementClass)))
    {
    case kArgumentBool:
    case kArgumentByte:
        return 1;
    case kArgumentInt:
    case kArgumentFloat:
        return 4;
    default:
        break;
    }
    // The value types share one kind, so they are told apart by class identity. The sizes must
    // equal those of the managed elements, because ReadArrayArgument copies the payload straight
    // into the array.
    if (elementClass == common.networkPlayer)
        return 4;
    if (elementClass == common.networkViewID || elementClass == common.vector3)
        return 12;
    if (elementClass == common.quaternion)
        return 16;
    return 0;
}

// Reads an array argument: an int32 element count, then the elements' raw
// bytes. The count is bounded by what the payload still holds.
bool ReadArrayArgument(ScriptingClassPtr arrayClass, net::BitStream& payload, ScriptingArguments& arguments)
{
    ScriptingClassPtr elementClass = ScriptingClassGetElementClass(arrayClass);
    const int elementSize = elementClass ? ArrayElementSize(elementClass) : 0;
    int32_t count = 0;
    // The order of the tests matters: nothing is read for an unsupported element kind, and a
    // negative count is refused before the cast to unsigned. The size is compared in bits and in
    // 64-bit arithmetic, which the largest int32 count times 16 bytes times 8 cannot overflow. Ten
    // Vector3 elements need 10 * 12 * 8 = 960 unread bits; with 959 the call is refused before an
    // array is allocated.
    if (elementSize == 0 || !payload.Read(count) || count < 0 ||
        static_cast<uint64_t>(count) * static_cast<uint64_t>(elementSize) * 8 > payload.GetNumberOfUnreadBits())
        return false;
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, elementSize, count);
    if (array == nullptr)
        return false;
    // An empty array is valid and skips this, since it has no element 0 to address. Copying raw
    // bytes without a write barrier works because none of the accepted element kinds holds a
    // managed reference.
    if (count > 0 && !payload.ReadBytes(ScriptingArrayElementAddress(array, 0, elementSize),
                                        static_cast<size_t>(count) * static_cast<size_t>(elementSize)))
        return false;
    arguments.AddArray(array);
    return true;
}

// Reads a struct argument into `slot`; false for a struct kind that cannot travel.
bool ReadStructArgument(ScriptingClassPtr klass, StatePacker& reader, const NetworkMessageInfo& info, ArgumentStructSlot& slot,
                ScriptingArguments& arguments)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (klass == common.networkPlayer)
    {
        int32_t player = 0;
        reader.Serialize(player);
        std::memcpy(slot.bytes, &player, sizeof player);
    }
    else if (klass == common.networkViewID)
    {
        NetworkViewID viewID;
        reader.Serialize(viewID);
        std::memcpy(slot.bytes, &viewID, sizeof viewID);
    }
    else if (klass == common.vector3)
    {
        Vector3f value;
        reader.Serialize(value, -1.0f);
        std::memcpy(slot.bytes, &value, sizeof value);
    }
    else if (klass == common.quaternion)
    {
        Quaternionf value;
        reader.Serialize(value, -1.0f);
        std::memcpy(slot.bytes, &value, sizeof value);
    }
    else if (klass == common.networkMessageInfo)
    {
        // The message info comes from the call itself and takes nothing from the payload. A method
        // (int, NetworkMessageInfo, float) therefore reads its float directly behind its int.
        const ManagedNetworkMessageInfo managed{info.timestamp, info.sender, info.viewID};
        std::memcpy(slot.bytes, &managed, sizeof managed);
    }
    else
        return false;
    // The slot belongs to InvokeRPCMethod's frame and outlives the invocation, so its address
    // stays valid for as long as the argument is needed.
    arguments.AddStruct(slot.bytes);
    return true;
}

// Reads one argument of the parameter's type; false on a mismatch.
bool ReadArgument(ScriptingTypePtr type, net::BitStream& payload, StatePacker& reader, const NetworkMessageInfo& info,
                  ArgumentStructSlot& slot, ScriptingArguments& arguments)
{
    // Values read through `reader` return true here even when the payload ran out; InvokeRPCMethod
    // asks reader.IsOk() once after the last argument. Strings and arrays are read from `payload`
    // directly and report their own failure.
    switch (ScriptingTypeGetKind(type))
    {
    case kArgumentBool:
    {
        bool value = false;
        reader.Serialize(value);
        arguments.AddBoolean(value);
        return true;
    }
    case kArgumentInt:
    {
        int32_t value = 0;
        reader.Serialize(value);
        arguments.AddInt(value);
        return true;
    }
    case kArgumentFloat:
    {
        float value = 0.0f;
        reader.Serialize(value, -1.0f);
        arguments.AddFloat(value);
        return true;
    }
    case kArgumentString:
    {
        std::string text;
        if (!payload.ReadCompressedString(text))
            return false;
        arguments.AddString(text);
        return true;
    }
    case kArgumentValueType:
        return ReadStructArgument(ScriptingClassFromType(type), reader, info, slot, arguments);
    case kArgumentArray:
        return ReadArrayArgument(ScriptingClassFromType(type), payload, arguments);
    // A single byte parameter ends here too: bytes are accepted only as array elements.
    default:
        return false;
    }
}

// The first script of the game object that declares the call, in component
// order, runs it; a failing one passes it on.
class ScriptNetworkCalls final : public INetworkScripting
{
public:
    // Tries the scripts in component order. A script without the method, or one whose invocation
    // fails, lets the search go on; a missing managed instance or a missing RPC attribute ends it,
    // even if a later script could have run the call.
    bool InvokeRPCOnGameObject(Kyvex::GameObject& gameObject, const std::string& name, net::BitStream& payload,
                               const NetworkMessageInfo& info, const Object& contextView) override
    {
        // Remembers where the arguments begin, because a failed attempt may have consumed part of
        // them.
        const size_t arguments = payload.GetReadOffset();
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (gameObject.GetComponentClassIDAtIndex(i) != kClassID_MonoBehaviour)
                continue;
            auto* behaviour = dynamic_cast<MonoBehaviour*>(&gameObject.GetComponentAtIndex(i));
            if (behaviour == nullptr)
            {
                LogCallError(&contextView, "RPC call failed because the observed object is not a script.");
                return false;
            }
            if (behaviour->GetInstance() == nullptr)
            {
                LogCallError(&contextView, ObjectFormat("RPC call failed because the script couldn't be loaded. The "
                                                        "function was '%s'.",
                                                        name.c_str()));
                return false;
            }
            ScriptingMethodPtr method = behaviour->FindMessageMethod(name.c_str());
            if (method == nullptr)
                continue;
            if (!ScriptingMethodHasAttribute(method, GetCommonScriptingClasses().rpc))
            {
                LogCallError(&contextView, ObjectFormat("RPC call failed because the function '%s' in '%s' does not "
                                                        "have the RPC attribute. You need to add the RPC attribute in "
                                                        "front of the function declaration",
                                                        name.c_str(), behaviour->GetScriptClassName().c_str()));
                return false;
            }
            // Rewinds for each candidate. If the first script declares (int, string) and fails on
            // the string, the next one must still start at the first argument and not behind the
            // int.
            payload.SetReadOffset(arguments);
            if (InvokeRPCMethod(*behaviour, method, payload, info))
                return true;
        }
        LogCallError(&contextView, ObjectFormat("RPC call failed because the function '%s' does not exist in any script "
                                                "attached to'%s'",
                                                name.c_str(), gameObject.GetName()));
        return false;
    }

    void SerializeScript(Kyvex::Component& script, StatePacker& packer, const NetworkMessageInfo& info) override
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(&script);
        ScriptingClassPtr bitStreamClass = GetCommonScriptingClasses().bitStream;
        Kyvex::GameObject* gameObject = behaviour ? behaviour->GetGameObject() : nullptr;
        // A component that is no script gives a null game object, so the first test also guards
        // the later uses of `behaviour`.
        if (gameObject == nullptr || !gameObject->IsActive() || behaviour->GetInstance() == nullptr ||
            bitStreamClass == nullptr)
            return;
        ScriptingMethodPtr method = behaviour->GetMethod(kScriptMethodOnSerializeNetworkView);
        if (method == nullptr)
            return;
        // Only allocated: no managed constructor runs, and the native pointer set next is what
        // makes the stream usable.
        ScriptingObjectPtr stream = ScriptingObjectNew(bitStreamClass);
        if (stream == nullptr)
            return;
        // Binds the stream to the caller's packer, which is what GetBoundStatePacker finds while
        // the script runs.
        ManagedNativePointerField<StatePacker>(stream) = &packer;
        ManagedNetworkMessageInfo managed{info.timestamp, info.sender, info.viewID};
        ScriptingInvocation invocation(method);
        invocation.target = behaviour->GetInstance();
        invocation.contextInstanceID = behaviour->GetInstanceID();
        invocation.arguments.AddObject(stream);
        invocation.arguments.AddStruct(&managed);
        // Both arguments are added first and then cut to what the method declares, so a handler
        // that takes only the stream is invoked with one argument.
        invocation.arguments.LimitToMethodParameterCount(method);
        InvokeDiscardingException(invocation);
        // The script may keep the stream in a field, but the packer belongs to the caller.
        // Unbinding makes later uses find null instead of a stale pointer, so this must stay
        // behind the invocation.
        ManagedNativePointerField<StatePacker>(stream) = nullptr;
    }

    void CallNetworkInstantiate(Kyvex::Component& script, const NetworkMessageInfo& info) override
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(&script);
        if (behaviour == nullptr)
            return;
        if (behaviour->GetInstance() == nullptr)
        {
            // The error is attached to the game object, not to the script; without a game object
            // the name is empty and the ID 0.
            Kyvex::GameObject* gameObject = behaviour->GetGameObject();
            ObjectLogError(ObjectFormat("Network instantiated object, %s, has a missing script component attached",
                                        gameObject ? gameObject->GetName() : ""),
                           gameObject ? gameObject->GetInstanceID() : 0);
            return;
        }
        ScriptingMethodPtr method = behaviour->FindMessageMethod("OnNetworkInstantiate");
        if (method == nullptr)
            return;
        // The handler gets no data from the network. It can declare no parameters or a
        // NetworkMessageInfo, which needs no payload; an int parameter would read past the end and
        // fail the call. Unlike a named call, it needs no RPC attribute.
        net::BitStream empty;
        InvokeRPCMethod(*behaviour, method, empty, info);
    }
};

// Holds no state of its own. It has static lifetime because the network layer keeps a pointer to
// it between install and removal.
ScriptNetworkCalls gScriptNetworkCalls;
}

bool InvokeRPCMethod(MonoBehaviour& behaviour, ScriptingMethodPtr method, net::BitStream& payload,
                     const NetworkMessageInfo& info)
{
    const int count = ScriptingMethodGetArgumentCount(method);
    StatePacker reader(payload, true);
    // One slot per parameter position, declared outside the loop so that struct values stay in
    // place until Invoke has returned. Positions of other kinds leave their slot unused.
    std::array<ArgumentStructSlot, ScriptingArguments::kCapacity> slots;
    ScriptingInvocation invocation(method);
    // Too many parameters count as a mismatch before anything is read, which also keeps the slot
    // index in range. The loop stops at the first failure, as the read position means nothing
    // after it.
    bool matched = count <= ScriptingArguments::kCapacity;
    for (int i = 0; matched && i < count; ++i)
        matched = ReadArgument(ScriptingMethodGetParamType(method, i), payload, reader, info, slots[static_cast<size_t>(i)],
                               invocation.arguments);
    if (!matched || !reader.IsOk())
    {
        LogCallError(&behaviour, ObjectFormat("Failed to invoke arriving RPC method because the parameters didn't match "
                                              "the function declaration. '%s' of '%s'.",
                                              ScriptingMethodGetName(method), behaviour.GetScriptClassName().c_str()));
        return false;
    }
    invocation.target = behaviour.GetInstance();
    invocation.contextInstanceID = behaviour.GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // False makes InvokeRPCOnGameObject try the next script. The result is looked at only after
    // this test, so a method that threw never starts a coroutine.
    if (exception != nullptr)
        return false;
    behaviour.TryStartCoroutine(method, result);
    return true;
}

StatePacker* GetBoundStatePacker(ScriptingObjectPtr bitStream)
{
    return ManagedNativePointer<StatePacker>(bitStream);
}

void InstallNetworkScriptingHooks()
{
    SetINetworkScripting(&gScriptNetworkCalls);
    SetRPCRegistrationCallback(RegisterScriptRPC);
}

void RemoveNetworkScriptingHooks()
{
    // Undoes the install in reverse order.
    SetRPCRegistrationCallback(nullptr);
    SetINetworkScripting(nullptr);
}
