using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // Drives its game object's animation from a controller's state machine:
    // jumps to states, sets and resets triggers, hashes names. Instance calls
    // on a destroyed animator raise NullReferenceException.
    public sealed class Animator : Behaviour
    {
        // 0 for null or ""; otherwise the CRC-32 of the UTF-8 bytes, as the
        // controller's state and parameter identifiers are made.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StringToHash(string name);

        // A name that is not a trigger of the controller changes nothing and reports nothing.
        public void SetTrigger(string name) { SetTriggerString(name); }

        public void ResetTrigger(string name) { ResetTriggerString(name); }

        // Jumps to the state at the normalized time, without a transition.
        // Layer -1 is the layer that owns the state; negative infinity keeps
        // the animator's choice of time. Nothing without a controller.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play(int stateNameHash, int layer, float normalizedTime);

        public void Play(string stateName, [ParameterDefault("-1")] int layer,
                         [ParameterDefault("float.NegativeInfinity")] float normalizedTime)
        {
            Play(StringToHash(stateName), layer, normalizedTime);
        }

        public void Play(string stateName) { Play(stateName, -1, float.NegativeInfinity); }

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
