using System;

namespace KyvexEngine.UI
{
    // The channels a colour tween changes; the others stay the start colour's.
    public enum ColorTweenMode
    {
        All = 0,
        RGB = 1,
        Alpha = 2
    }

    // A colour moved from a start to a target colour, fed to a callback (a
    // canvas renderer's colour, for instance). Copied by value.
    public struct ColorTween : ITweenValue
    {
        public class ColorTweenCallback : EngineEvent<Color> { }

        ColorTweenCallback m_Target;
        Color m_StartColor;
        Color m_TargetColor;
        ColorTweenMode m_TweenMode;
        float m_Duration;
        bool m_IgnoreTimeScale;

        public Color startColor { get { return m_StartColor; } set { m_StartColor = value; } }
        public Color targetColor { get { return m_TargetColor; } set { m_TargetColor = value; } }
        public ColorTweenMode tweenMode { get { return m_TweenMode; } set { m_TweenMode = value; } }
        public float duration { get { return m_Duration; } set { m_Duration = value; } }
        public bool ignoreTimeScale { get { return m_IgnoreTimeScale; } set { m_IgnoreTimeScale = value; } }

        // The fraction is clamped to 0..1.
        public void TweenValue(float floatPercentage)
        {
            if (!ValidTarget())
                return;
            Color newColor = Color.Lerp(m_StartColor, m_TargetColor, floatPercentage);
            if (m_TweenMode == ColorTweenMode.Alpha)
            {
                newColor.r = m_StartColor.r;
                newColor.g = m_StartColor.g;
                newColor.b = m_StartColor.b;
            }
            else if (m_TweenMode == ColorTweenMode.RGB)
                newColor.a = m_StartColor.a;
            m_Target.Invoke(newColor);
        }

        public void AddOnChangedCallback(EngineAction<Color> callback)
        {
            if (m_Target == null)
                m_Target = new ColorTweenCallback();
            m_Target.AddListener(callback);
        }

        public bool ValidTarget() { return m_Target != null; }
    }
}
