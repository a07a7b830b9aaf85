/*
 * Holds what the network and scripting layers share for the whole process: the installed scripting
 * implementation, null until one is set, and the names of the call methods. Names are only ever
 * appended, so a reader can remember its position in the list.
 */
#include "Runtime/Network/NetworkScripting.h"

#include <algorithm>

namespace
{
INetworkScripting* gNetworkScripting = nullptr;

std::vector<std::string>& ScriptRPCNames()
{
    static std::vector<std::string> names;
    return names;
}
}

INetworkScripting* GetINetworkScripting()
{
    return gNetworkScripting;
}

void SetINetworkScripting(INetworkScripting* scripting)
{
    gNetworkScripting = scripting;
}

void RegisterScriptRPC(const char* methodName)
{
    std::vector<std::string>& names = ScriptRPCNames();
    if (methodName != nullptr && std::find(names.begin(), names.end(), methodName) == names.end())
        names.emplace_back(methodName);
}

const std::vector<std::string>& GetScriptRPCNames()
{
    return ScriptRPCNames();
}

NetworkMessageInfo MessageInfoOfCall(const net::RpcParameters& call, int senderNumber, const NetworkViewID& viewID)
{
    NetworkMessageInfo info;
    // The remote timestamp counts milliseconds: 2500 becomes 2.5.
    info.timestamp = call.hasTimestamp ? static_cast<double>(call.remoteTimestamp) / 1000.0 : -1.0;
    info.sender = senderNumber;
    info.viewID = viewID;
    return info;
}
