using System;

namespace KyvexEngine.UI
{
    // Sets the scale factor and the reference pixels per unit of the root
    // canvas on its object every frame, so one layout fits screens of any
    // size and density: a fixed factor, a factor from the screen size against
    // a reference resolution, or one from the screen's dots per inch. A
    // world-space canvas gets a fixed pixels-per-unit for dynamic bitmaps.
    // The canvas is written only when a value changes; disabling puts back
    // factor 1 and 100 pixels per unit. Main thread only.
    [ComponentMenu("Layout/Canvas Scaler", 101)]
    [RequiredComponent(typeof(Canvas))]
    public class CanvasScaler : UIBehaviour
    {
        public enum ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 }

        public enum ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 }

        public enum Unit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 }

        [FieldTooltip("Determines how UI elements in the Canvas are scaled.")]
        [SerializeField] ScaleMode m_UiScaleMode = ScaleMode.ConstantPixelSize;

        [FieldTooltip("If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in the UI.")]
        [SerializeField] protected float m_ReferencePixelsPerUnit = 100;

        [FieldTooltip("Scales all UI elements in the Canvas by this factor.")]
        [SerializeField] protected float m_ScaleFactor = 1;

        [FieldTooltip("The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be scaled up, and if it's smaller, the UI will be scaled down. This is done in accordance with the Screen Match Mode.")]
        [SerializeField] protected Vector2 m_ReferenceResolution = new Vector2(800, 600);

        [FieldTooltip("A mode used to scale the canvas area if the aspect ratio of the current resolution doesn't fit the reference resolution.")]
        [SerializeField] protected ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode.MatchWidthOrHeight;

        [FieldTooltip("Determines if the scaling is using the width or height as reference, or a mix in between.")]
        [FieldRange(0, 1)]
        [SerializeField] protected float m_MatchWidthOrHeight = 0;

        [FieldTooltip("The physical unit to specify positions and sizes in.")]
        [SerializeField] protected Unit m_PhysicalUnit = Unit.Points;

        [FieldTooltip("The DPI to assume if the screen DPI is not known.")]
        [SerializeField] protected float m_FallbackScreenDPI = 96;

        [FieldTooltip("The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that matches the 'Reference Pixels Per Unit' setting.")]
        [SerializeField] protected float m_DefaultSpriteDPI = 96;

        [FieldTooltip("The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text.")]
        [SerializeField] protected float m_DynamicPixelsPerUnit = 1;

        Canvas m_Canvas;
        [NonSerialized] float m_PrevScaleFactor = 1;
        [NonSerialized] float m_PrevReferencePixelsPerUnit = 100;
        // The unusable reference resolution is reported once until it is mended.
        [NonSerialized] bool m_ReportedBadResolution;

        protected CanvasScaler() { }

        public ScaleMode uiScaleMode { get { return m_UiScaleMode; } set { m_UiScaleMode = value; } }
        public float referencePixelsPerUnit { get { return m_ReferencePixelsPerUnit; } set { m_ReferencePixelsPerUnit = value; } }
        public float scaleFactor { get { return m_ScaleFactor; } set { m_ScaleFactor = value; } }
        public Vector2 referenceResolution { get { return m_ReferenceResolution; } set { m_ReferenceResolution = value; } }
        public ScreenMatchMode screenMatchMode { get { return m_ScreenMatchMode; } set { m_ScreenMatchMode = value; } }
        public float matchWidthOrHeight { get { return m_MatchWidthOrHeight; } set { m_MatchWidthOrHeight = value; } }
        public Unit physicalUnit { get { return m_PhysicalUnit; } set { m_PhysicalUnit = value; } }
        public float fallbackScreenDPI { get { return m_FallbackScreenDPI; } set { m_FallbackScreenDPI = value; } }
        public float defaultSpriteDPI { get { return m_DefaultSpriteDPI; } set { m_DefaultSpriteDPI = value; } }
        public float dynamicPixelsPerUnit { get { return m_DynamicPixelsPerUnit; } set { m_DynamicPixelsPerUnit = value; } }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_Canvas = GetComponent<Canvas>();
            Handle();
        }

        protected override void OnDisable()
        {
            SetScaleFactor(1);
            SetReferencePixelsPerUnit(100);
            base.OnDisable();
        }

        protected virtual void Update() { Handle(); }

        protected virtual void Handle()
        {
            if (m_Canvas == null || !m_Canvas.isRootCanvas)
                return;
            if (m_Canvas.renderMode == RenderMode.WorldSpace)
            {
                HandleWorldCanvas();
                return;
            }
            switch (m_UiScaleMode)
            {
                case ScaleMode.ConstantPixelSize: HandleConstantPixelSize(); break;
                case ScaleMode.ScaleWithScreenSize: HandleScaleWithScreenSize(); break;
                case ScaleMode.ConstantPhysicalSize: HandleConstantPhysicalSize(); break;
            }
        }

        protected virtual void HandleWorldCanvas()
        {
            SetScaleFactor(m_DynamicPixelsPerUnit);
            SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
        }

        protected virtual void HandleConstantPixelSize()
        {
            SetScaleFactor(m_ScaleFactor);
            SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
        }

        static bool Usable(float f) { return f > 0 && !float.IsInfinity(f); }

        protected virtual void HandleScaleWithScreenSize()
        {
            // A zero or non-finite reference would give an infinite, NaN or
            // zero factor; the canvas keeps the one it has.
            if (!Usable(m_ReferenceResolution.x) || !Usable(m_ReferenceResolution.y))
            {
                if (!m_ReportedBadResolution)
                    Debug.LogWarning(string.Format(UITexts.UnusableReferenceResolution, m_ReferenceResolution.x,
                                                   m_ReferenceResolution.y), this);
                m_ReportedBadResolution = true;
                return;
            }
            m_ReportedBadResolution = false;

            Vector2 screen = new Vector2(Screen.width, Screen.height);
            float factor;
            switch (m_ScreenMatchMode)
            {
                case ScreenMatchMode.Expand:
                    factor = Mathf.Min(screen.x / m_ReferenceResolution.x, screen.y / m_ReferenceResolution.y);
                    break;
                case ScreenMatchMode.Shrink:
                    factor = Mathf.Max(screen.x / m_ReferenceResolution.x, screen.y / m_ReferenceResolution.y);
                    break;
                default: // an unknown mode matches like width-or-height, never a factor of 0
                    float logWidth = Mathf.Log(screen.x / m_ReferenceResolution.x, 2);
                    float logHeight = Mathf.Log(screen.y / m_ReferenceResolution.y, 2);
                    float average = Mathf.Lerp(logWidth, logHeight, m_MatchWidthOrHeight);
                    factor = Mathf.Pow(2, average);
                    break;
            }
            SetScaleFactor(factor);
            SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
        }

        protected virtual void HandleConstantPhysicalSize()
        {
            // A screen that does not know its density answers 0, or -1 on a
            // device of an unknown model: neither is a density to scale by.
            float dpi = Screen.dpi;
            if (!(dpi > 0))
                dpi = m_FallbackScreenDPI;
            float target = UnitsPerInch(m_PhysicalUnit);
            SetScaleFactor(dpi / target);
            SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * target / m_DefaultSpriteDPI);
        }

        static float UnitsPerInch(Unit unit)
        {
            switch (unit)
            {
                case Unit.Centimeters: return 2.54f;
                case Unit.Millimeters: return 25.4f;
                case Unit.Inches: return 1;
                case Unit.Points: return 72;
                case Unit.Picas: return 6;
                default: return 1;
            }
        }

        protected void SetScaleFactor(float scaleFactor)
        {
            if (scaleFactor == m_PrevScaleFactor)
                return;
            m_Canvas.scaleFactor = scaleFactor;
            m_PrevScaleFactor = scaleFactor;
        }

        protected void SetReferencePixelsPerUnit(float referencePixelsPerUnit)
        {
            if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit)
                return;
            m_Canvas.referencePixelsPerUnit = referencePixelsPerUnit;
            m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
        }
    }
}
