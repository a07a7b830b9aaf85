// Bindings of KyvexEngine.BitStream (the state a script packs or reads in
// OnSerializeNetworkView, through the state packer the stream is bound to
// for that call) and KyvexEngine.NetworkView (its ID, synchronisation mode
// and group, read only). A stream used outside the call raises a
// NullReferenceException.
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingNetworkCalls.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"

namespace
{
// The packer is looked up anew on each call and not cached, because the binding lasts only for one
// callback. The dereference at the end relies on the raise not returning.
StatePacker& Packer(ScriptingObjectPtr self)
{
    StatePacker* packer = GetBoundStatePacker(self);
    if (packer == nullptr)
        ScriptingRaiseNullException("The BitStream can only be used inside OnSerializeNetworkView.");
    return *packer;
}

uint8_t BitStream_get_isReading(ScriptingObjectPtr self) { return Packer(self).IsReading(); }
// Derived by negating IsReading, so for a bound stream exactly one of the two properties is true.
uint8_t BitStream_get_isWriting(ScriptingObjectPtr self) { return !Packer(self).IsReading(); }

void BitStream_Serializeb(ScriptingObjectPtr self, uint8_t* value)
{
    // The packer takes a bool by reference while the script passes a byte, so the value travels
    // through a local. It is written back as exactly 0 or 1: a byte of 5 becomes true and, if the
    // packer leaves the flag alone, returns as 1.
    bool flag = *value != 0;
    // With no packer bound this raises before the write-back, so the script's variable keeps its
    // old value.
    Packer(self).Serialize(flag);
    *value = flag ? 1 : 0;
}

// The script's variable is passed by reference, so one call serves both directions: the packer can
// take the value from it or store a value into it. The overloads below work the same way.
void BitStream_Serializei(ScriptingObjectPtr self, int32_t* value) { Packer(self).Serialize(*value); }
// `maxDelta` is forwarded unchanged; no range is enforced here.
void BitStream_Serializef(ScriptingObjectPtr self, float* value, float maxDelta) { Packer(self).Serialize(*value, maxDelta); }
void BitStream_Serializev(ScriptingObjectPtr self, Vector3f* value, float maxDelta) { Packer(self).Serialize(*value, maxDelta); }
void BitStream_Serializeq(ScriptingObjectPtr self, Quaternionf* value, float maxDelta) { Packer(self).Serialize(*value, maxDelta); }
void BitStream_Serializen(ScriptingObjectPtr self, NetworkViewID* value) { Packer(self).Serialize(*value); }

NetworkView& View(ScriptingObjectPtr self)
{
    // The receiver is fetched as an Object and downcast without a class test, so the precondition
    // is that its native object is a NetworkView.
    return static_cast<NetworkView&>(ScriptingGetNativeReceiver<Object>(self));
}

// The ID is a struct, so it goes back through an out pointer and not as the return value.
void NetworkView_get_viewID(ScriptingObjectPtr self, NetworkViewID* out) { *out = View(self).GetViewID(); }
int NetworkView_get_stateSynchronization(ScriptingObjectPtr self) { return View(self).m_StateSynchronization; }
int NetworkView_get_group(ScriptingObjectPtr self) { return View(self).GetGroup(); }
} // namespace

void RegisterNetworkBindings()
{
    // One row binds one managed method, and the loop below takes its count from the array, so
    // adding a binding needs no other change here.
    const struct
    {
        // Points at a string literal, which outlives this local table.
        const char* name;
        const void* function;
    } bindings[] = {
        {"KyvexEngine.BitStream::get_isReading", SCRIPTING_BINDING(BitStream_get_isReading)},
        {"KyvexEngine.BitStream::get_isWriting", SCRIPTING_BINDING(BitStream_get_isWriting)},
        {"KyvexEngine.BitStream::Serializeb", SCRIPTING_BINDING(BitStream_Serializeb)},
        {"KyvexEngine.BitStream::Serializei", SCRIPTING_BINDING(BitStream_Serializei)},
        {"KyvexEngine.BitStream::Serializef", SCRIPTING_BINDING(BitStream_Serializef)},
        {"KyvexEngine.BitStream::INTERNAL_CALL_Serializev", SCRIPTING_BINDING(BitStream_Serializev)},
        {"KyvexEngine.BitStream::INTERNAL_CALL_Serializeq", SCRIPTING_BINDING(BitStream_Serializeq)},
        {"KyvexEngine.BitStream::INTERNAL_CALL_Serializen", SCRIPTING_BINDING(BitStream_Serializen)},
        {"KyvexEngine.NetworkView::INTERNAL_get_viewID", SCRIPTING_BINDING(NetworkView_get_viewID)},
        {"KyvexEngine.NetworkView::get_stateSynchronization", SCRIPTING_BINDING(NetworkView_get_stateSynchronization)},
        {"KyvexEngine.NetworkView::get_group", SCRIPTING_BINDING(NetworkView_get_group)},
    };
    for (const auto& binding : bindings)
        ScriptingAddInternalCall(binding.name, binding.function);
}
