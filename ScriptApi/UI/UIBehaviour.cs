namespace KyvexEngine.UI
{
    // The base of every managed UI component: the lifecycle and UI messages
    // the engine sends by name, as overridable hooks that do nothing here,
    // and the liveness tests. Main thread only.
    public abstract class UIBehaviour : MonoBehaviour
    {
        protected UIBehaviour() { }

        protected virtual void Awake() { }
        protected virtual void OnEnable() { }
        protected virtual void Start() { }
        protected virtual void OnDisable() { }
        protected virtual void OnDestroy() { }

        // Enabled, and its game object active in the hierarchy.
        public virtual bool IsActive() { return isActiveAndEnabled; }

        protected virtual void OnRectTransformDimensionsChange() { }
        protected virtual void OnBeforeTransformParentChanged() { }
        protected virtual void OnTransformParentChanged() { }
        protected virtual void OnDidApplyAnimationProperties() { }
        protected virtual void OnCanvasGroupChanged() { }
        protected virtual void OnCanvasHierarchyChanged() { }

        // The native component is gone while this managed object is still referenced.
        public bool IsDestroyed() { return this == null; }
    }
}
