using System;

// How authoring tools present script fields and component classes. The
// player never reads them; reflection creates them from the stored
// constructor arguments when asked.
namespace KyvexEngine
{
    // An explanatory text shown with the field.
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = false)]
    public class FieldTooltipAttribute : Attribute
    {
        public readonly string tooltip;

        public FieldTooltipAttribute(string tooltip) { this.tooltip = tooltip; }
    }

    // A numeric field edited within [min, max].
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = false)]
    public class FieldRangeAttribute : Attribute
    {
        public readonly float min;
        public readonly float max;

        public FieldRangeAttribute(float min, float max)
        {
            this.min = min;
            this.max = max;
        }
    }

    // Extra space before the field, in points.
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = true)]
    public class FieldSpacingAttribute : Attribute
    {
        public readonly float height;

        public FieldSpacingAttribute() { height = 8.0f; }
        public FieldSpacingAttribute(float height) { this.height = height; }
    }

    // A text field edited in a box of minLines to maxLines lines.
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = false)]
    public class MultiLineTextAttribute : Attribute
    {
        public readonly int minLines;
        public readonly int maxLines;

        public MultiLineTextAttribute(int minLines, int maxLines)
        {
            this.minLines = minLines;
            this.maxLines = maxLines;
        }
    }

    // Marks a component class of the UI layer for authoring tools' menus.
    [AttributeUsage(AttributeTargets.Class)]
    public class ComponentMarkerAttribute : Attribute {}

    // The field is shown but cannot be edited.
    [AttributeUsage(AttributeTargets.Field)]
    public class FieldReadOnlyAttribute : Attribute {}

    // Edits of the field apply when editing ends, not on every keystroke.
    [AttributeUsage(AttributeTargets.Field)]
    public class FieldDelayedAttribute : Attribute {}
}
