namespace KyvexEngine
{
    // The fixed texts of the script API that are ours to choose: exception
    // messages and the composite formats of the value types' text forms.
    // Each is written once, here.
    internal static class ScriptApiTexts
    {
        // Object
        public const string InstantiateNullSource = "The Object you want to instantiate is null.";
        public const string InvalidCast = "Unable to cast object of type '{0}' to type '{1}'.";

        // Indexers
        public const string BadVector2Index = "Invalid Vector2 index!";
        public const string BadVector3Index = "Invalid Vector3 index!";
        public const string BadVector4Index = "Invalid Vector4 index!";
        public const string BadQuaternionIndex = "Invalid Quaternion index!";
        public const string BadMatrixIndex = "Invalid matrix index!";
        public const string BadColorIndex = "Invalid Color index!";
        public const string BadHarmonicsIndex = "Invalid SH index!";

        // Rendering
        public const string TextureSizeReadOnly = "Setting the width or height of a texture is not supported.";

        // Text generation: settings a font that is not dynamic cannot honour.
        public const string FontSizeAndStyleNeedDynamicFont = "Font size and style overrides are only supported for dynamic fonts.";
        public const string BestFitNeedsDynamicFont = "Best fit is only supported for dynamic fonts.";

        // Animation events: reading the sender of the other kind of animation.
        public const string AnimationStateNotLegacy = "AnimationEvent.animationState is only set for events fired by a legacy Animation component.";
        public const string AnimatorStateInfoNotAnimator = "AnimationEvent.animatorStateInfo is only set for events fired by an Animator.";
        public const string AnimatorClipInfoNotAnimator = "AnimationEvent.animatorClipInfo is only set for events fired by an Animator.";

        // Text forms
        public const string Vector2Format = "({0:F1}, {1:F1})";
        public const string Vector3Format = "({0:F1}, {1:F1}, {2:F1})";
        public const string Vector3TextsFormat = "({0}, {1}, {2})";
        public const string Vector4Format = "({0:F1}, {1:F1}, {2:F1}, {3:F1})";
        public const string ColorFormat = "RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})";
        public const string Color32Format = "RGBA({0}, {1}, {2}, {3})";
        public const string RectFormat = "(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})";
        public const string BoundsFormat = "Center: {0}, Extents: {1}";
        public const string RayFormat = "Origin: {0}, Dir: {1}";
        public const string MatrixFormat = "{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n";
        public const string MatrixTextsFormat = "{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n";
        public const string ResolutionFormat = "{0} x {1} @ {2}Hz";
        public const string SceneViewIDFormat = "SceneID: {0} Level Prefix: {1}";
        public const string AllocatedViewIDFormat = "AllocatedID: {0}";

        // Events
        public const string EventTextSeparator = " ";
        public const string WrongArgumentCount = "Passed argument 'args' is invalid size. Expected size is ";
        public const string WrongArgumentType = "Passed argument 'args[{2}]' is of the wrong type. Type:{0} Expected:{1}";
        // Parts of an assembly-qualified type name that stored listeners drop,
        // each with its value.
        public static readonly string[] TypeNameDroppedParts = { ", Version=", ", Culture=", ", PublicKeyToken=" };

        // Mouse messages to the scene object under the pointer.
        public const string OnMouseDown = "OnMouseDown";
        public const string OnMouseUp = "OnMouseUp";
        public const string OnMouseUpAsButton = "OnMouseUpAsButton";
        public const string OnMouseDrag = "OnMouseDrag";
        public const string OnMouseEnter = "OnMouseEnter";
        public const string OnMouseOver = "OnMouseOver";
        public const string OnMouseExit = "OnMouseExit";

        // GUI events
        public const string EventCopyOfNull = "Cannot copy a null Event.";
        public const string UnknownKeyName = "Unable to find key name that matches '{0}'";
        // The key names of keyboard-event descriptions, by table row: keypad
        // keys, navigation and editing keys, tab, the function keys, escape,
        // return and space.
        public static readonly string[] KeyNames = {
            "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]", "[.]", "[/]", "[-]", "[+]", "=",
            "[=]", "[enter]", "up", "down", "left", "right", "insert", "home", "end", "pgdown", "page up", "pgup",
            "page down", "backspace", "delete", "tab", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10",
            "f11", "f12", "f13", "f14", "f15", "escape", "return", "space" };
        public const string KeyEventFormat = "Event:{0}   Modifiers:{1}   KeyCode:{2}";
        public const string KeyEventTypeLabel = "Event:";
        public const string KeyEventCharacterLabel = "   Character:";
        public const string KeyEventModifiersLabel = "   Modifiers:";
        public const string KeyEventKeyCodeLabel = "   KeyCode:";
        public const string MouseEventFormat = "Event: {0}   Position: {1} Modifiers: {2}";
        public const string CommandEventFormat = "Event: {0}  \"{1}\"";

        // GUI styles and skins
        public const string RectOffsetFormat = "RectOffset (l:{0} r:{1} t:{2} b:{3})";
        public const string GUIStyleFormat = "GUIStyle '{0}'";
        public const string StyleDrawNullContent = "GUIStyle.Draw: the content is null; use GUIContent.none.";
        public const string NoCurrentSkin = "There is no GUI skin to find a style in: styles can be asked for by name only once a skin is in use.";
        public const string SkinWithoutCustomStyles = "The GUI skin has no custom styles array.";
        public const string FindStyleOnDestroyedSkin = "GUISkin is NULL";
        public const string MissingStylePrefix = "Unable to find style '";
        public const string MissingStyleSkin = "' in skin '";
        public const string MissingStyleEvent = "' ";
        // The fixed names of a skin's twenty style slots, in slot order.
        public static readonly string[] GUISkinSlotNames = {
            "box", "button", "toggle", "label", "textField", "textArea", "window", "horizontalSlider",
            "horizontalSliderThumb", "verticalSlider", "verticalSliderThumb", "horizontalScrollbar",
            "horizontalScrollbarThumb", "horizontalScrollbarLeftButton", "horizontalScrollbarRightButton",
            "verticalScrollbar", "verticalScrollbarThumb", "verticalScrollbarUpButton", "verticalScrollbarDownButton",
            "scrollView" };
        // What a scrollbar style's name is followed by in the names of its part styles.
        public const string ScrollbarThumbSuffix = "Thumb";
        public const string ScrollbarLeftButtonSuffix = "LeftButton";
        public const string ScrollbarRightButtonSuffix = "RightButton";
        public const string ScrollbarUpButtonSuffix = "UpButton";
        public const string ScrollbarDownButtonSuffix = "DownButton";

        // GUI controls
        public const string OutsideOnGUI = "You can only call GUI functions from inside OnGUI.";
        public const string TextureControlWithoutTexture = "Texture to draw is null or destroyed: nothing is drawn.";
        // The kind names whose hashes are the control-ID hints of the managed controls.
        public const string BoxKind = "Box";
        public const string HoldButtonKind = "HoldButton";
        public const string SliderKind = "Slider";
        public const string ClipGroupKind = "BeginGroup";
        public const string ScrollAreaKind = "ScrollView";

        // Automatic layout
        public const string LayoutPastLastChild =
            "GUI layout: request {0} of a group that holds only {1} entries, in a {2} event: the GUI function made other requests in its layout event.";
        public const string LayoutNotAGroup =
            "GUI layout: a group was opened where the layout event had a plain entry, in a {0} event: the GUI function made other requests in its layout event.";
        public const string LayoutNotAGroupType = "GUI layout: {0} is not a layout group type.";
        // A line of a layout tree's text form: style, type, x to xMax, y to yMax, widths, heights.
        public const string LayoutEntryFormat = "{0} {1} x {2}-{3} y {4}-{5} w {6}-{7}{8} h {9}-{10}{11}";
        public const string LayoutNoStyle = "(no style)";
        public const string LayoutStretchMark = " (stretch)";
        public const string LayoutGroupOpenFormat = "{0} group, child min height {1} {{";
        public const string LayoutGroupClose = "}";
    }
}
