// The network manager's side of the scripts' remote procedure calls: the
// names it handles, the one-target forward, the relay rule and the hand-over
// to the scripting layer.
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScripting.h"
#include "Runtime/Network/NetworkView.h"

// Picks up where the last call stopped: m_RegisteredScriptCalls counts the names the peer already
// handles. With 5 names known and the counter at 3, only indexes 3 and 4 are registered. This
// relies on the name list growing at its end only.
void NetworkManager::RegisterScriptCalls()
{
    const std::vector<std::string>& names = GetScriptRPCNames();
    for (; m_RegisteredScriptCalls < names.size(); ++m_RegisteredScriptCalls)
    {
        const std::string name = names[m_RegisteredScriptCalls];
        // The handler owns a copy of the name, because the list may move its strings when it
        // grows. It also holds this manager, which must outlive the handler.
        m_Peer->RegisterRpc(name, [this, name](net::RpcParameters& call) { ReceiveScriptRPC(call, name); });
    }
}

// A call may be passed on when its sender owns the view or when this peer does. On the server,
// player 2 can have calls relayed for views of player 2 or of the server, but not for those of
// player 3.
bool NetworkManager::MayRelayCallFrom(const NetworkViewID& viewID, int playerNumber) const
{
    const int owner = m_ViewIDAllocator.FindOwner(viewID);
    return owner == playerNumber || owner == m_PlayerID;
}

void NetworkManager::ReceiveScriptRPC(net::RpcParameters& call, const std::string& name)
{
    const std::string sender = call.sender.ToString();
    // Bits are rounded up to whole bytes: 13 bits give (13 + 7) / 8 = 2 bytes.
    net::BitStream payload(call.input, (call.numberOfBitsOfData + 7) / 8);
    NetworkViewID viewID;
    uint64_t mode = 0;
    // The payload holds the view ID, three mode bits, for mode 3 a target flag with an optional
    // 32-bit player number, and then the arguments. The reads must keep this order.
    if (!NetworkViewIDRead(viewID, payload) || !payload.ReadBits(mode, 3))
    {
        LogError(nullptr, "Malformed RPC '%s' from %s", name.c_str(), sender.c_str());
        return;
    }
    LogDetail(nullptr, "Received RPC '%s'- mode %d - sender %s", name.c_str(), static_cast<int>(mode & 3),
              sender.c_str());
    if (!IsFromServerIfClient(name.c_str(), call.sender))
        return;
    const NetworkPlayerRecord* player = FindPlayer(call.sender);
    const int senderNumber = player ? player->playerNumber : -1;
    // The ownership rule binds the server alone; there, a sender without a player record may not
    // have anything relayed.
    const bool relayAllowed = !IsServer() || (player != nullptr && MayRelayCallFrom(viewID, senderNumber));
    bool targeted = false;
    if ((mode & 3) == 3 && payload.GetNumberOfUnreadBits() > 0 && payload.ReadBit(targeted) && targeted)
    {
        int32_t target = 0;
        if (!payload.Read(target))
        {
            LogError(nullptr, "Malformed RPC '%s' from %s", name.c_str(), sender.c_str());
            return;
        }
        if (!relayAllowed)
        {
            LogError(nullptr, "RPC '%s' from %s for view '%s', which it does not own, was not relayed", name.c_str(),
                     sender.c_str(), NetworkViewIDToString(viewID).c_str());
            return;
        }
        // The call is rebuilt with the target flag cleared, so the receiver goes on to run it and
        // does not look for another target. It is not run here.
        net::BitStream forward;
        NetworkViewIDWrite(viewID, forward);
        forward.WriteBits(mode, 3);
        forward.WriteBit(false);
        forward.WriteUnreadBitsOf(payload);
        SendCallToPlayer(name, forward, target);
        return;
    }
    NetworkView* view = FindView(viewID);
    if (view == nullptr)
    {
        LogError(nullptr, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name.c_str(),
                 NetworkViewIDToString(viewID).c_str());
        return;
    }
    const int group = view->GetGroup();
    if (player == nullptr || !player->AcceptsGroup(group))
    {
        LogInfo(nullptr, "RPC %s is ignored since the group of the network view is disabled.", name.c_str());
        return;
    }
    // The call is relayed before the scripts run, since they read their arguments from the same
    // payload.
    if (relayAllowed)
        RelayCall(name, static_cast<int>(mode), viewID, group, call.remoteTimestamp, call.sender, payload);
    else
        LogError(view, "RPC '%s' from %s for view '%s', which it does not own, was not relayed", name.c_str(),
                 sender.c_str(), NetworkViewIDToString(viewID).c_str());
    const NetworkMessageInfo info = MessageInfoOfCall(call, senderNumber, viewID);
    INetworkScripting* scripting = GetINetworkScripting();
    Kyvex::GameObject* gameObject = view->GetGameObject();
    if (scripting == nullptr || gameObject == nullptr)
    {
        LogError(view, "RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                 name.c_str(), gameObject ? gameObject->GetName() : "");
        return;
    }
    scripting->InvokeRPCOnGameObject(*gameObject, name, payload, info, *view);
}
