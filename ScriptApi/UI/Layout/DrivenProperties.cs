namespace KyvexEngine.UI
{
    // The bits of the rect-transform properties a layout component records
    // with its driven-properties tracker.
    internal static class DrivenProperties
    {
        public const int AnchoredPositionX = 1 << 1;
        public const int AnchoredPositionY = 1 << 2;
        public const int AnchorMinX = 1 << 8;
        public const int AnchorMinY = 1 << 9;
        public const int AnchorMaxX = 1 << 10;
        public const int AnchorMaxY = 1 << 11;
        public const int SizeDeltaX = 1 << 12;
        public const int SizeDeltaY = 1 << 13;

        public const int Anchors = AnchorMinX | AnchorMinY | AnchorMaxX | AnchorMaxY;
        public const int AnchorsPositionAndSize = Anchors | AnchoredPositionX | AnchoredPositionY | SizeDeltaX | SizeDeltaY;
    }
}
