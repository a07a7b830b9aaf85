namespace KyvexEngine.UI
{
    // Something that clips the graphics below it to a rectangle (a rect
    // mask): once a frame, between layout and graphic rebuilds, it works out
    // its rectangle and hands it to its targets.
    public interface IClipper
    {
        void PerformClipping();
    }

    // A graphic that takes a clip rectangle (in its canvas's space) and culls
    // itself when it lies entirely outside.
    public interface IClippable
    {
        // Find the clipper that applies again (a rect mask above was enabled or disabled).
        void RecalculateClipping();

        // Searched upward for the clipper.
        RectTransform rectTransform { get; }

        void Cull(Rect clipRect, bool validRect);

        // Clip to clipRect when validRect, else stop clipping.
        void SetClipRect(Rect clipRect, bool validRect);
    }
}
