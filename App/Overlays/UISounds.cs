using KyvexEngine;

namespace KyvexApp
{
    // The interface's sounds, set in the start scene (which survives every
    // load) for the screens and overlays whose buttons are made as their
    // scene wakes: Click for buttons, toggles and page turns. Instance is the
    // start scene's, found also before it wakes (the overlays are made in the
    // same start); ClickSound is null (a silent one-shot) without one. Main
    // thread only.
    public class UISounds : MonoBehaviour
    {
        public static UISounds Instance;

        public AudioClip Click;

        public static AudioClip ClickSound
        {
            get
            {
                if (Instance == null)
                    Instance = FindObjectOfType<UISounds>();
                return Instance != null ? Instance.Click : null;
            }
        }

        void Awake()
        {
            Instance = this;
        }

        // The button plays the click when it is clicked.
        public static void AddClick(GameObject button)
        {
            button.AddComponent<ButtonClickSound>().ClickSound = ClickSound;
        }
    }
}
