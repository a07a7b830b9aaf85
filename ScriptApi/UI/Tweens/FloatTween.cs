namespace KyvexEngine.UI
{
    // A number moved from a start to a target value, fed to a callback (a
    // canvas group's alpha, for instance). Copied by value.
    public struct FloatTween : ITweenValue
    {
        public class FloatTweenCallback : EngineEvent<float> { }

        FloatTweenCallback m_Target;
        float m_StartValue;
        float m_TargetValue;
        float m_Duration;
        bool m_IgnoreTimeScale;

        public float startValue { get { return m_StartValue; } set { m_StartValue = value; } }
        public float targetValue { get { return m_TargetValue; } set { m_TargetValue = value; } }
        public float duration { get { return m_Duration; } set { m_Duration = value; } }
        public bool ignoreTimeScale { get { return m_IgnoreTimeScale; } set { m_IgnoreTimeScale = value; } }

        // The fraction is clamped to 0..1.
        public void TweenValue(float floatPercentage)
        {
            if (!ValidTarget())
                return;
            m_Target.Invoke(Mathf.Lerp(m_StartValue, m_TargetValue, floatPercentage));
        }

        public void AddOnChangedCallback(EngineAction<float> callback)
        {
            if (m_Target == null)
                m_Target = new FloatTweenCallback();
            m_Target.AddListener(callback);
        }

        public bool ValidTarget() { return m_Target != null; }
    }
}
