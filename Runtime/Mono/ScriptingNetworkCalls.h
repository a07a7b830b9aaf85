#pragma once
// Connects the legacy multiplayer layer to scripts: arriving remote
// procedure calls run on the script methods that carry the "RPC" attribute,
// their arguments decoded from the call's payload by the parameter types
// (bool, int, float, string, NetworkPlayer, NetworkViewID, Vector3,
// Quaternion, NetworkMessageInfo, and one-dimensional arrays of bool, byte,
// int, float or of those four value types); an observed script packs its own
// state in "OnSerializeNetworkView" through a managed BitStream bound to the
// state packer for the length of the call; "OnNetworkInstantiate" runs on
// the scripts of a network-instantiated object. Script exceptions are logged
// with the behaviour as context and count as a failed call. Also makes the
// script caches report their RPC method names to the network layer.
//
// Threading: install on the main thread; every call runs on the main thread,
// which the runtime has attached.
#include "Runtime/Foundation/Types/ScriptingTypes.h"

class MonoBehaviour;
class StatePacker;
struct NetworkMessageInfo;
namespace net
{
class BitStream;
}

// Fills the network layer's scripting interface and the script caches'
// call-registration hook. Called when the runtime starts.
void InstallNetworkScriptingHooks();
// Empties both again. Called when the runtime shuts down.
void RemoveNetworkScriptingHooks();

// Decodes one argument per parameter of `method` from `payload` and invokes
// it on the behaviour's instance; a returned coroutine enumerator starts as
// a coroutine. False on a parameter the payload does not match (logged), a
// read past the payload's end (logged) or a script exception.
bool InvokeRPCMethod(MonoBehaviour& behaviour, ScriptingMethodPtr method, net::BitStream& payload,
                     const NetworkMessageInfo& info);

// The state packer a managed BitStream is bound to, or null outside
// "OnSerializeNetworkView".
StatePacker* GetBoundStatePacker(ScriptingObjectPtr bitStream);
