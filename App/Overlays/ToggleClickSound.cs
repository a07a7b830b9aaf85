using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Plays ClickSound whenever the toggle on its game object changes (the
    // new value does not matter). Main thread only.
    public class ToggleClickSound : MonoBehaviour
    {
        public AudioClip ClickSound;

        void Start()
        {
            GetComponent<Toggle>().onValueChanged.AddListener(PlayClick);
        }

        public void PlayClick(bool on)
        {
            OneShotSound.Play(ClickSound);
        }
    }
}
