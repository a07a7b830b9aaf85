using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // Fades, disables or lets raycasts through a UI subtree; the values are
    // the engine's. Main thread only.
    public sealed class CanvasGroup : Behaviour, ICanvasRaycastFilter
    {
        public extern float alpha
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool interactable { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool blocksRaycasts { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool ignoreParentGroups { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Whatever the point: whether the subtree takes raycast hits.
        public bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera) { return blocksRaycasts; }
    }
}
