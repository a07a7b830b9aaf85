namespace KyvexEngine.UI
{
    // Limits the drawing of everything below it to the area its own graphic
    // covers, with one bit of the stencil buffer per nesting level. So far it
    // is what the maskable graphics below count: an active mask whose graphic
    // is active adds one level; its stencil materials build on that. Main
    // thread only.
    [ComponentMenu("UI/Mask", 13)]
    [EditModeScript]
    [RequiredComponent(typeof(RectTransform))]
    public class Mask : UIBehaviour
    {
        [FormerlySerializedAs("m_ShowGraphic")]
        [SerializeField] bool m_ShowMaskGraphic = true;

        RectTransform m_RectTransform;
        Graphic m_Graphic;

        protected Mask() { }

        public RectTransform rectTransform
        {
            get { return m_RectTransform ?? (m_RectTransform = GetComponent<RectTransform>()); }
        }

        // The graphic on the mask's object; null when it has none.
        public Graphic graphic { get { return m_Graphic ?? (m_Graphic = GetComponent<Graphic>()); } }

        // Whether the mask's own graphic shows, or only shapes the stencil.
        public bool showMaskGraphic { get { return m_ShowMaskGraphic; } }
    }
}
