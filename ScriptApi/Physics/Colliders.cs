using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // The base of the 3D colliders.
    public class Collider : Component
    {
        public extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The body the collider belongs to; null when it is static.
        public extern Rigidbody attachedRigidbody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    public sealed class BoxCollider : Collider {}

    public sealed class SphereCollider : Collider {}

    public sealed class CapsuleCollider : Collider {}

    public sealed class MeshCollider : Collider
    {
        // The mesh the collider takes its shape from; null for none.
        public extern Mesh sharedMesh { [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    // A capsule moved by the animation's root motion, sliding along what it
    // meets and climbing steps; its game object hears of each collider it
    // touches with "OnControllerColliderHit".
    public sealed class CharacterController : Collider {}

    // A simulated body; the colliders at or below it move with it.
    public sealed class Rigidbody : Component {}

    // Pushes the body of its game object every fixed step.
    public sealed class ConstantForce : Behaviour {}

    // The joints between a body and another body (or the world); a joint
    // whose force or torque passes its break limits is removed after the
    // step, with "OnJointBreak" sent to its game object first.
    public class Joint : Component {}
    public sealed class FixedJoint : Joint {}
    public sealed class SpringJoint : Joint {}
    public sealed class HingeJoint : Joint {}
    public sealed class CharacterJoint : Joint {}
    public sealed class ConfigurableJoint : Joint {}
}
