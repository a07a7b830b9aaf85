using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // Drives its game object's animation from a controller's state machine.
    // So far: its triggers by name and the controller it runs.
    public sealed class Animator : Behaviour
    {
        // A name that is not a trigger of the controller changes nothing.
        public void SetTrigger(string name) { SetTriggerString(name); }

        public void ResetTrigger(string name) { ResetTriggerString(name); }

        // Null when the animator has no controller.
        public extern RuntimeAnimatorController runtimeAnimatorController { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetTriggerString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void ResetTriggerString(string name);
    }

    // The state machine an animator runs, as an asset.
    public class RuntimeAnimatorController : Object
    {
    }
}
