#pragma once
// What the network layer asks of the scripting layer, which sits above it:
// running an arriving remote procedure call on the scripts of a view's game
// object, a script's own state serialisation ("OnSerializeNetworkView")
// and "OnNetworkInstantiate" on the scripts of a network-instantiated
// object. The scripting layer installs one implementation when its runtime
// starts; without one no script is called (the callers log it).
//
// The names of the scripts' call methods (those carrying the "RPC"
// attribute) reach the layer through RegisterScriptRPC as the scripting
// layer prepares each script class; every network manager's peer handles
// each name known so far before it dispatches a packet.
// Threading: main thread only.
#include <string>
#include <vector>

#include "Kits/Net/BitStream.h"
#include "Kits/Net/Peer.h"
#include "Runtime/Network/NetworkView.h"

class StatePacker;

class INetworkScripting
{
public:
    virtual ~INetworkScripting() = default;
    // Runs the call `name` on the first script of `gameObject`, in component
    // order, that declares it with the "RPC" attribute and accepts the
    // arguments at `payload`'s read position; a script whose call failed
    // passes it on to the next. False when no script ran it (logged with
    // `contextView`).
    virtual bool InvokeRPCOnGameObject(Kyvex::GameObject& gameObject, const std::string& name,
                                       net::BitStream& payload, const NetworkMessageInfo& info,
                                       const Object& contextView) = 0;
    // Packs or unpacks the state of the observed script with its
    // "OnSerializeNetworkView" through a managed BitStream bound to
    // `packer`. Nothing happens while the script's game object is inactive,
    // its script is not loaded or it declares no such method.
    virtual void SerializeScript(Kyvex::Component& script, StatePacker& packer, const NetworkMessageInfo& info) = 0;
    // Calls the script's "OnNetworkInstantiate" with `info` when it declares
    // one; a script that is not loaded is reported as missing.
    virtual void CallNetworkInstantiate(Kyvex::Component& script, const NetworkMessageInfo& info) = 0;
};

INetworkScripting* GetINetworkScripting();
void SetINetworkScripting(INetworkScripting* scripting);

// What a script learns of an arriving call: its timestamp in seconds (-1
// without one), the sender's player number (-1 when it is no player) and
// the view.
NetworkMessageInfo MessageInfoOfCall(const net::RpcParameters& call, int senderNumber, const NetworkViewID& viewID);

// Adds the name of a script's call method (once); the scripting layer's
// call-registration hook.
void RegisterScriptRPC(const char* methodName);
// Every name registered so far, in registration order.
const std::vector<std::string>& GetScriptRPCNames();
