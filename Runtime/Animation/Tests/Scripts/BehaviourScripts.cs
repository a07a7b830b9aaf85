using System.Runtime.CompilerServices;
using KyvexEngine;
using KyvexEngine.Experimental.Director;

namespace KyvexAnimationTests
{
    // State machine behaviours that journal the messages they receive.
    public class EnterWithPlayable : StateMachineBehaviour
    {
        void OnStateEnter(Animator animator, AnimatorStateInfo info, int layer, AnimatorControllerPlayable playable)
        {
            Journal.Add("four " + info.fullPathHash + " " + layer + " " + info.normalizedTime.ToString("0.##") + " " +
                        (animator != null) + " " + (playable != null));
        }
    }

    public class EnterPlain : StateMachineBehaviour
    {
        void OnStateEnter(Animator animator, AnimatorStateInfo info, int layer)
        {
            Journal.Add("three " + info.fullPathHash + " " + layer);
        }
    }

    public class EnterThrowing : StateMachineBehaviour
    {
        void OnStateEnter(Animator animator, AnimatorStateInfo info, int layer)
        {
            Journal.Add("throw");
            throw new System.InvalidOperationException("behaviour failed");
        }
    }

    [SharedBetweenAnimators]
    public class SharedMachineProbe : StateMachineBehaviour
    {
        void OnStateMachineEnter(Animator animator, int fullPathHash)
        {
            Journal.Add("machine " + fullPathHash);
        }
    }

    // Takes the controller away from its animator while its message runs.
    public class EnterDropping : StateMachineBehaviour
    {
        void OnStateEnter(Animator animator, AnimatorStateInfo info, int layer)
        {
            Journal.Add("drop");
            BehaviourHooks.DropController();
        }
    }

    public static class BehaviourHooks
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DropController();
    }
}
