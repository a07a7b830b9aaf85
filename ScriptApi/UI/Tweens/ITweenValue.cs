namespace KyvexEngine.UI
{
    // A value a tween runner moves over time: applied at a fraction 0..1 of
    // its way, over a duration, in scaled or unscaled time.
    public interface ITweenValue
    {
        void TweenValue(float floatPercentage);
        bool ignoreTimeScale { get; }
        float duration { get; }
        // Whether there is a callback to feed.
        bool ValidTarget();
    }
}
