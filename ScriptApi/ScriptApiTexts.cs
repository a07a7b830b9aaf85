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
        public const string EmptyDisplayList = "The display list is empty: the previous displays stay.";

        // Text generation: settings a font that is not dynamic cannot honour.
        public const string FontSizeAndStyleNeedDynamicFont = "Font size and style overrides are only supported for dynamic fonts.";
        public const string BestFitNeedsDynamicFont = "Best fit is only supported for dynamic fonts.";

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

        // Events
        public const string EventTextSeparator = " ";
        public const string WrongArgumentCount = "Passed argument 'args' is invalid size. Expected size is ";
        public const string WrongArgumentType = "Passed argument 'args[{2}]' is of the wrong type. Type:{0} Expected:{1}";
        // Parts of an assembly-qualified type name that stored listeners drop,
        // each with its value.
        public static readonly string[] TypeNameDroppedParts = { ", Version=", ", Culture=", ", PublicKeyToken=" };
    }
}
