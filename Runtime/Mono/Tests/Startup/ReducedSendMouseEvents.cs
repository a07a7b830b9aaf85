// The reduced engine assembly's mouse-event class: without DoSendMouseEvents
// (required by the scripting manager) and without SetMouseMoved (optional).
namespace KyvexEngine
{
    internal class SendMouseEvents {}
}
