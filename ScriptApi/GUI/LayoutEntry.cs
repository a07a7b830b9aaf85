using System.Text;

namespace KyvexEngine
{
    // Which size constraint a layout option sets. The numbers are what
    // entries and groups test; kinds not listed here are skipped.
    internal enum LayoutOptionKind
    {
        FixedWidth = 0,
        FixedHeight = 1,
        MinWidth = 2,
        MaxWidth = 3,
        MinHeight = 4,
        MaxHeight = 5,
        StretchWidth = 6,   // an int: the share of surplus width
        StretchHeight = 7,  // an int: the share of surplus height
        Spacing = 13        // an int: the gap between a group's children
    }

    // One size constraint passed with a layout request: a boxed float for
    // the sizes, a boxed int for the stretch shares and the spacing.
    // Immutable once made.
    public sealed class LayoutOption
    {
        internal readonly LayoutOptionKind kind;
        internal readonly object value;

        internal LayoutOption(LayoutOptionKind kind, object value)
        {
            this.kind = kind;
            this.value = value;
        }
    }

    // One requested rectangle of the automatic layout: its size limits, its
    // stretch shares, its style and, once placed, its rectangle. Groups
    // derive from it. Made during the layout event, owned by the group that
    // lists it, read back in the later events of the pass.
    internal class LayoutEntry
    {
        internal float minWidth;
        internal float maxWidth;   // 0: not set
        internal float minHeight;
        internal float maxHeight;  // 0: not set
        internal Rect rect = new Rect(0, 0, 0, 0);
        internal int stretchWidth;   // a share of the surplus, not a flag: groups add them up
        internal int stretchHeight;
        GUIStyle m_Style = GUIStyle.none;

        // What layout requests get where nothing is placed yet.
        internal static readonly Rect kPlaceholderRect = new Rect(0, 0, 1, 1);
        // The indentation of the diagnostic text.
        protected static int indent;

        // A null style becomes the none style.
        public LayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            if (style == null)
                style = GUIStyle.none;
            this.style = style;
        }

        // The style must not be null here.
        public LayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                           LayoutOption[] options)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style;
            TakeOptions(options);
        }

        // Setting a style takes its settings (a group also its margin).
        public GUIStyle style
        {
            get { return m_Style; }
            set
            {
                m_Style = value;
                TakeStyleSettings(value);
            }
        }

        public virtual RectOffset Margin { get { return style.margin; } }

        public virtual void MeasureWidth() {}
        public virtual void MeasureHeight() {}

        public virtual void PlaceHorizontally(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        public virtual void PlaceVertically(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        // A style stretches along an axis only without a fixed size there.
        public virtual void TakeStyleSettings(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0 && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        // The options in order; a value of the wrong type raises the
        // runtime's invalid-cast error.
        public virtual void TakeOptions(LayoutOption[] options)
        {
            if (options == null)
                return;
            foreach (LayoutOption option in options)
            {
                switch (option.kind)
                {
                    case LayoutOptionKind.FixedWidth:
                        minWidth = maxWidth = (float)option.value;
                        stretchWidth = 0;
                        break;
                    case LayoutOptionKind.FixedHeight:
                        minHeight = maxHeight = (float)option.value;
                        stretchHeight = 0;
                        break;
                    case LayoutOptionKind.MinWidth:
                        minWidth = (float)option.value;
                        if (minWidth > maxWidth)
                            maxWidth = minWidth;
                        break;
                    case LayoutOptionKind.MaxWidth:
                        maxWidth = (float)option.value;
                        if (maxWidth < minWidth)
                            minWidth = maxWidth;
                        stretchWidth = 0;
                        break;
                    case LayoutOptionKind.MinHeight:
                        minHeight = (float)option.value;
                        if (minHeight > maxHeight)
                            maxHeight = minHeight;
                        break;
                    case LayoutOptionKind.MaxHeight:
                        maxHeight = (float)option.value;
                        if (maxHeight < minHeight)
                            minHeight = maxHeight;
                        stretchHeight = 0;
                        break;
                    case LayoutOptionKind.StretchWidth:
                        stretchWidth = (int)option.value;
                        break;
                    case LayoutOptionKind.StretchHeight:
                        stretchHeight = (int)option.value;
                        break;
                }
            }
            if (maxWidth != 0 && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0 && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        protected static string Indentation() { return new string(' ', indent); }

        // One line for debugging: style, type, the placed edges, and the
        // width and height ranges ("*" where the entry stretches).
        public override string ToString()
        {
            var text = new StringBuilder(Indentation());
            text.AppendFormat(ScriptApiTexts.LayoutEntryFormat, m_Style != null ? m_Style.name : ScriptApiTexts.LayoutNoStyle,
                              GetType().Name, rect.x, rect.xMax, rect.y, rect.yMax, minWidth, maxWidth,
                              stretchWidth != 0 ? ScriptApiTexts.LayoutStretchMark : "", minHeight, maxHeight,
                              stretchHeight != 0 ? ScriptApiTexts.LayoutStretchMark : "");
            return text.ToString();
        }
    }

    // An entry whose height comes from its placed width: wrapped text. Its
    // widths are measured when no option set them, its height after the
    // width is placed unless height options fixed both ends.
    internal sealed class WrappedTextEntry : LayoutEntry
    {
        readonly GUIContent content;
        readonly float forcedMinHeight;  // 0: none set by the options
        readonly float forcedMaxHeight;

        public WrappedTextEntry(GUIStyle style, GUIContent content, LayoutOption[] options)
            : base(0, 0, 0, 0, style)
        {
            this.content = new GUIContent(content);
            TakeOptions(options);
            forcedMinHeight = minHeight;
            forcedMaxHeight = maxHeight;
        }

        public override void MeasureWidth()
        {
            if (minWidth != 0 && maxWidth != 0)
                return;
            float measuredMin, measuredMax;
            style.CalcMinMaxWidth(content, out measuredMin, out measuredMax);
            if (minWidth == 0)
                minWidth = measuredMin;
            if (maxWidth == 0)
                maxWidth = measuredMax;
        }

        public override void MeasureHeight()
        {
            if (forcedMinHeight != 0 && forcedMaxHeight != 0)
                return;
            float height = style.CalcHeight(content, rect.width);
            minHeight = forcedMinHeight != 0 ? forcedMinHeight : height;
            maxHeight = forcedMaxHeight != 0 ? forcedMaxHeight : height;
        }
    }
}
