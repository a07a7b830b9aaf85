using System;

namespace KyvexEngine.UI
{
    // The component base of mesh effects: modifiers the graphic on the same
    // object runs on its mesh after populating it, in component order.
    // Switching an effect on or off, or animating it, rebuilds the graphic's
    // mesh at the next canvas update. Main thread only.
    public abstract class BaseMeshEffect : UIBehaviour, IMeshModifier
    {
        [NonSerialized] Graphic m_Graphic;

        // The graphic on the same object, looked up again while none is cached.
        protected Graphic graphic
        {
            get
            {
                if (m_Graphic == null)
                    m_Graphic = GetComponent<Graphic>();
                return m_Graphic;
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (graphic != null)
                graphic.SetVerticesDirty();
        }

        protected override void OnDisable()
        {
            if (graphic != null)
                graphic.SetVerticesDirty();
            base.OnDisable();
        }

        protected override void OnDidApplyAnimationProperties()
        {
            if (graphic != null)
                graphic.SetVerticesDirty();
            base.OnDidApplyAnimationProperties();
        }

        public abstract void ModifyMesh(Mesh mesh);
    }

    [Obsolete("Use BaseMeshEffect instead", true)]
    public abstract class BaseVertexEffect
    {
        [Obsolete("Use BaseMeshEffect.ModifyMeshes instead", true)]
        public abstract void ModifyVertices(System.Collections.Generic.List<UIVertex> vertices);
    }

    [Obsolete("Use IMeshModifier instead", true)]
    public interface IVertexModifier
    {
        [Obsolete("use IMeshModifier.ModifyMesh instead", true)]
        void ModifyVertices(System.Collections.Generic.List<UIVertex> verts);
    }
}
