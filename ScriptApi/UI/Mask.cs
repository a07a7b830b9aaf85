using System;
using KyvexEngine.Rendering;

namespace KyvexEngine.UI
{
    // Limits the drawing of everything below it to the area its own graphic
    // covers, with one bit of the stencil buffer per nesting level (up to
    // eight). Its graphic draws with a material that sets the mask's bit
    // (and, with the graphic hidden, no colour); after the children its
    // canvas renderer pops the bit again, so later siblings are unaffected.
    // Main thread only.
    [ComponentMenu("UI/Mask", 13)]
    [EditModeScript]
    [RequiredComponent(typeof(RectTransform))]
    public class Mask : UIBehaviour, IMaterialModifier, ICanvasRaycastFilter
    {
        [FormerlySerializedAs("m_ShowGraphic")]
        [SerializeField] bool m_ShowMaskGraphic = true;

        RectTransform m_RectTransform;
        Graphic m_Graphic;
        Material m_MaskMaterial;
        Material m_UnmaskMaterial;

        protected Mask() { }

        public RectTransform rectTransform
        {
            get { return m_RectTransform ?? (m_RectTransform = GetComponent<RectTransform>()); }
        }

        // The graphic on the mask's object; null when it has none.
        public Graphic graphic { get { return m_Graphic ?? (m_Graphic = GetComponent<Graphic>()); } }

        // Whether the mask's own graphic shows, or only shapes the stencil.
        public bool showMaskGraphic
        {
            get { return m_ShowMaskGraphic; }
            set
            {
                if (m_ShowMaskGraphic == value)
                    return;
                m_ShowMaskGraphic = value;
                if (graphic != null)
                    graphic.SetMaterialDirty();
            }
        }

        [Obsolete("use Mask.enabled instead", true)]
        public virtual bool MaskEnabled() { throw new NotSupportedException(); }

        [Obsolete("Not used anymore.")]
        public virtual void OnSiblingGraphicEnabledDisabled() { }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (graphic != null)
            {
                graphic.canvasRenderer.hasPopInstruction = true;
                graphic.SetMaterialDirty();
            }
            MaskUtilities.NotifyStencilStateChanged(this);
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            if (graphic != null)
            {
                graphic.SetMaterialDirty();
                graphic.canvasRenderer.hasPopInstruction = false;
                graphic.canvasRenderer.popMaterialCount = 0;
            }
            StencilMaterial.Remove(m_MaskMaterial);
            m_MaskMaterial = null;
            StencilMaterial.Remove(m_UnmaskMaterial);
            m_UnmaskMaterial = null;
            MaskUtilities.NotifyStencilStateChanged(this);
        }

        // Points outside the mask's rectangle hit neither its graphic nor the
        // graphics below it. A mask that is not active and enabled clips
        // nothing, so it refuses nothing either: its children draw whole and
        // must stay tappable.
        public virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera eventCamera)
        {
            if (!isActiveAndEnabled)
                return true;
            return RectTransformUtility.RectangleContainsScreenPoint(rectTransform, screenPoint, eventCamera);
        }

        // The material of the mask's own graphic: the outermost mask sets
        // stencil 1 wherever its graphic draws; a mask at depth d (1..7) draws
        // only where all outer bits are set and adds bit d. The pop material
        // takes the mask's bit out again. A mask that is switched off leaves
        // its graphic's material as it is: the graphic then draws like any
        // other (shown, and tested against the masks above it), and writes
        // no stencil bit that nothing would pop.
        public virtual Material GetModifiedMaterial(Material baseMaterial)
        {
            if (!IsActive() || graphic == null)
                return baseMaterial;
            Transform root = MaskUtilities.FindRootSortOverrideCanvas(transform);
            int depth = MaskUtilities.GetStencilDepth(transform, root);
            if (depth >= 8)
            {
                Debug.LogError(UITexts.MaskDepthLimit, gameObject);
                return baseMaterial;
            }
            ColorWriteMask colorMask = m_ShowMaskGraphic ? ColorWriteMask.All : 0;
            Material maskMaterial;
            Material unmaskMaterial;
            if (depth == 0)
            {
                maskMaterial = StencilMaterial.Add(baseMaterial, 1, StencilOp.Replace, CompareFunction.Always, colorMask);
                StencilMaterial.Remove(m_MaskMaterial);
                m_MaskMaterial = maskMaterial;
                unmaskMaterial = StencilMaterial.Add(baseMaterial, 1, StencilOp.Zero, CompareFunction.Always, 0);
            }
            else
            {
                int bit = 1 << depth;
                maskMaterial = StencilMaterial.Add(baseMaterial, bit | (bit - 1), StencilOp.Replace, CompareFunction.Equal, colorMask,
                                                   bit - 1, bit | (bit - 1));
                StencilMaterial.Remove(m_MaskMaterial);
                m_MaskMaterial = maskMaterial;
                unmaskMaterial = StencilMaterial.Add(baseMaterial, bit - 1, StencilOp.Replace, CompareFunction.Equal, 0,
                                                     bit - 1, bit | (bit - 1));
            }
            StencilMaterial.Remove(m_UnmaskMaterial);
            m_UnmaskMaterial = unmaskMaterial;
            // Also at depth 0: a graphic added after the mask was enabled
            // (the default viewport's order) had no pop instruction yet, and
            // its bit would stay set for everything drawn after the mask.
            graphic.canvasRenderer.hasPopInstruction = true;
            graphic.canvasRenderer.popMaterialCount = 1;
            graphic.canvasRenderer.SetPopMaterial(m_UnmaskMaterial, 0);
            return m_MaskMaterial;
        }
    }
}
