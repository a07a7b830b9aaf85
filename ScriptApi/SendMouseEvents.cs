// Mouse messages to the scene object under the pointer, driven once per
// frame by the player loop.
namespace KyvexEngine
{
    internal class SendMouseEvents
    {
        static void SetMouseMoved() {}
        static void DoSendMouseEvents(int skipRenderTextureCameras) {}
    }
}
