using KyvexEngine;

namespace KyvexApp
{
    // The interface's sounds, set in the start scene (which survives every
    // load) for the screens whose buttons are made as their scene wakes:
    // Click for buttons, toggles and page turns. Instance is the start
    // scene's; Click is null (a silent one-shot) without it. Main thread only.
    public class UISounds : MonoBehaviour
    {
        public static UISounds Instance;

        public AudioClip Click;

        public static AudioClip ClickSound { get { return Instance != null ? Instance.Click : null; } }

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
