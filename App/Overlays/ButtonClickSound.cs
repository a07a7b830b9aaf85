using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Plays ClickSound (a one-shot sound, heard to its end though the click
    // loads another scene) whenever the button on its game object is
    // clicked. Main thread only.
    public class ButtonClickSound : MonoBehaviour
    {
        public AudioClip ClickSound;

        void Start()
        {
            GetComponent<Button>().onClick.AddListener(PlayClick);
        }

        public void PlayClick()
        {
            OneShotSound.Play(ClickSound);
        }
    }
}
