using System;
using KyvexEngine.Rendering;

namespace KyvexEngine.UI
{
    // A graphic that takes part in both masking schemes: below stencil masks
    // it draws with a copy of its material that passes the stencil test only
    // where every mask above it has written its bit (the number of those
    // masks is its stencil depth, counted again lazily after anything that
    // can change it); below a rect mask it registers as a clippable, takes
    // the mask's clip rectangle and culls itself when it lies wholly
    // outside. The image, raw image and text graphics derive from it. Main
    // thread only.
    public abstract class MaskableGraphic : Graphic, IClippable, IMaskable, IMaterialModifier
    {
        // Raised with the new state when the cull state flips.
        [Serializable]
        public class CullStateChangedEvent : EngineEvent<bool> { }

        protected bool m_ShouldRecalculateStencil = true;
        protected Material m_MaskMaterial;
        RectMask2D m_ParentMask;
        bool m_Maskable = true;
        [SerializeField] CullStateChangedEvent m_OnCullStateChanged = new CullStateChangedEvent();
        protected int m_StencilValue;
        readonly Vector3[] m_Corners = new Vector3[4];

        // The clip rectangle and validity the last cull ran with, and whether
        // the next cull must run even if the element did not move (it joined
        // a rect mask). Culling only when the element moved would keep an
        // element culled after its mask grew or moved over it.
        Rect m_LastCullRect;
        bool m_LastCullValid;
        bool m_ForceCull;

        protected MaskableGraphic() { }

        // Whether masks and rect masks above may affect this graphic; a change
        // reaches the rect-mask registration at the next enable, parent change
        // or RecalculateClipping.
        public bool maskable
        {
            get { return m_Maskable; }
            set
            {
                if (value == m_Maskable)
                    return;
                m_Maskable = value;
                m_ShouldRecalculateStencil = true;
                SetMaterialDirty();
            }
        }

        public CullStateChangedEvent onCullStateChanged
        {
            get { return m_OnCullStateChanged; }
            set { m_OnCullStateChanged = value; }
        }

        // The graphic's rectangle in its canvas's space (in world space without a canvas).
        internal Rect rootCanvasRect
        {
            get
            {
                rectTransform.GetWorldCorners(m_Corners);
                Canvas c = canvas;
                if (c != null)
                {
                    Transform canvasTransform = c.transform;
                    for (int i = 0; i < 4; ++i)
                        m_Corners[i] = canvasTransform.InverseTransformPoint(m_Corners[i]);
                }
                return new Rect(m_Corners[0].x, m_Corners[0].y, m_Corners[2].x - m_Corners[0].x, m_Corners[2].y - m_Corners[0].y);
            }
        }

        // Under n masks: a shared copy that draws only where the stencil holds
        // the n low bits and never writes it. The graphic of a mask that is
        // on is left to the mask.
        public virtual Material GetModifiedMaterial(Material baseMaterial)
        {
            if (m_ShouldRecalculateStencil)
            {
                Transform rootCanvas = MaskUtilities.FindRootSortOverrideCanvas(transform);
                m_StencilValue = maskable ? MaskUtilities.GetStencilDepth(transform, rootCanvas) : 0;
                m_ShouldRecalculateStencil = false;
            }
            if (m_StencilValue <= 0 || IsMaskingGraphic())
                return baseMaterial;
            int bits = (1 << m_StencilValue) - 1;
            Material maskMaterial = StencilMaterial.Add(baseMaterial, bits, StencilOp.Keep, CompareFunction.Equal, ColorWriteMask.All, bits, 0);
            StencilMaterial.Remove(m_MaskMaterial);
            m_MaskMaterial = maskMaterial;
            return m_MaskMaterial;
        }

        bool IsMaskingGraphic()
        {
            Mask mask = GetComponent<Mask>();
            return mask != null && mask.IsActive();
        }

        // Culled when the rectangle is not valid or does not overlap this
        // graphic (touching is not overlapping). Runs when the element moved,
        // when the rectangle or its validity differ from the last cull's, and
        // once after joining a rect mask.
        public virtual void Cull(Rect clipRect, bool validRect)
        {
            bool sameClip = clipRect == m_LastCullRect && validRect == m_LastCullValid;
            if (!canvasRenderer.hasMoved && sameClip && !m_ForceCull)
                return;
            m_LastCullRect = clipRect;
            m_LastCullValid = validRect;
            m_ForceCull = false;
            UpdateCull(!validRect || !clipRect.Overlaps(rootCanvasRect));
        }

        // Sets the renderer's cull flag; a flip is announced and rebuilds the mesh.
        void UpdateCull(bool cull)
        {
            bool changed = canvasRenderer.cull != cull;
            canvasRenderer.cull = cull;
            if (!changed)
                return;
            m_OnCullStateChanged.Invoke(cull);
            SetVerticesDirty();
        }

        public virtual void SetClipRect(Rect clipRect, bool validRect)
        {
            if (validRect)
                canvasRenderer.EnableRectClipping(clipRect);
            else
                canvasRenderer.DisableRectClipping();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_ShouldRecalculateStencil = true;
            UpdateClipParent();
            SetMaterialDirty();
            NotifyBelowWhenMasking();
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            m_ShouldRecalculateStencil = true;
            SetMaterialDirty();
            UpdateClipParent();
            StencilMaterial.Remove(m_MaskMaterial);
            m_MaskMaterial = null;
            NotifyBelowWhenMasking();
        }

        // A mask counts for the graphics below only while its graphic is on:
        // switching the graphic of an active mask makes them count again.
        void NotifyBelowWhenMasking()
        {
            if (IsMaskingGraphic())
                MaskUtilities.NotifyStencilStateChanged(this);
        }

        protected override void OnTransformParentChanged()
        {
            base.OnTransformParentChanged();
            m_ShouldRecalculateStencil = true;
            UpdateClipParent();
            SetMaterialDirty();
        }

        protected override void OnCanvasHierarchyChanged()
        {
            base.OnCanvasHierarchyChanged();
            m_ShouldRecalculateStencil = true;
            UpdateClipParent();
            SetMaterialDirty();
        }

        public virtual void RecalculateClipping() { UpdateClipParent(); }

        public virtual void RecalculateMasking()
        {
            m_ShouldRecalculateStencil = true;
            SetMaterialDirty();
        }

        // Moves the registration to the nearest active rect mask above, none
        // when not maskable or not active. A graphic that leaves its mask for
        // none is no longer culled: no mask would ever cull it again, so a
        // graphic the mask had hidden would otherwise stay hidden.
        void UpdateClipParent()
        {
            RectMask2D newParent = maskable && IsActive() ? MaskUtilities.GetRectMaskForClippable(this) : null;
            if (newParent != m_ParentMask && m_ParentMask != null)
            {
                m_ParentMask.RemoveClippable(this);
                if (newParent == null)
                    UpdateCull(false);
            }
            if (newParent != null)
            {
                m_ForceCull = true;
                newParent.AddClippable(this);
            }
            m_ParentMask = newParent;
        }
    }
}
