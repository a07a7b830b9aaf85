// A native plug-in as a host app ships one: loaded at run time, it reaches
// the player only through the exported C entry QueueScriptMessage, and
// calls it from a thread of its own.
#include <thread>

extern "C" void QueueScriptMessage(const char* objectName, const char* methodName, const char* argument);

extern "C" __attribute__((visibility("default"))) void PushPluginSend()
{
    std::thread sender([] { QueueScriptMessage("Root/Child", "OnPush", "payload"); });
    sender.join();
}
