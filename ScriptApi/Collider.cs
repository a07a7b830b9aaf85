using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // A collider of the 3D physics scene (box, sphere, capsule and the other
    // shapes show as this class). A disabled collider takes no part in
    // collisions or ray casts. Main thread only; a destroyed collider raises
    // NullReferenceException.
    public class Collider : Component
    {
        public extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
