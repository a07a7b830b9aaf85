using System;
using System.Globalization;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // A day cycle on a slider from 0 (06:00) to 1 (18:00): the sun turns, a
    // lift rises and falls along its curve and a clock shows the time. It
    // starts at the local time between 06:00 and 17:59, else at noon; a
    // click plays when the slider moves further than a threshold.
    public class TimeOfDayLight : MonoBehaviour
    {
        // The local time; tests replace it.
        public static Func<DateTime> Clock = () => DateTime.Now;

        public Transform sunTransform;
        public Transform liftTransform;
        public AnimationCurve heightCurve = new AnimationCurve();
        public Text clockLabel;
        public Slider timeSlider;
        public AudioClip clickClip;
        public float sunTilt = 90;              // degrees
        public float clickThreshold = 0.05f;
        public float dayFraction = 0.5f;
        public float liftHeight;
        public AudioSource clickSource;
        public float lastClickValue;

        // The slider's place for a local time.
        public static float StartFraction(DateTime now)
        {
            if (now.Hour < 6 || now.Hour > 17)
                return 0.5f;
            return (now.Hour * 60 + now.Minute - 360) / 720f;
        }

        void Start()
        {
            liftHeight = liftTransform.localPosition.y;
            dayFraction = StartFraction(Clock());
            lastClickValue = dayFraction;
            timeSlider.value = dayFraction;
            SetTime(dayFraction);
            clickSource = new GameObject(AppTexts.DayClickObjectName).AddComponent<AudioSource>();
        }

        public void SetTime(float t)
        {
            sunTransform.localRotation = Quaternion.Euler(-sunTilt, 0, t * 180 - 90);
            liftTransform.localPosition = new Vector3(0, (1 - heightCurve.Evaluate(t)) * liftHeight, 0);
            clockLabel.text = ClockText(t);
        }

        public static string ClockText(float t)
        {
            int minutes = (int)(t * 720 + 360);
            return (minutes / 60).ToString(AppTexts.ClockNumberFormat, CultureInfo.InvariantCulture) + AppTexts.ClockSeparator +
                   (minutes % 60).ToString(AppTexts.ClockNumberFormat, CultureInfo.InvariantCulture);
        }

        public void OnSliderMoved(float value)
        {
            if (Math.Abs(lastClickValue - value) <= clickThreshold)
                return;
            lastClickValue = value;
            clickSource.PlayOneShot(clickClip);
        }
    }
}
