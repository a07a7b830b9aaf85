using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Shows its object's graphic and children only while it is enabled: a
    // control made in a prefab with this behaviour off (the tutorial's
    // finish button) is neither seen nor tapped until something enables it.
    // Main thread only.
    public class ShowWhenEnabled : MonoBehaviour
    {
        void OnEnable() { Show(true); }
        void OnDisable() { Show(false); }

        // Hidden as made (the behaviour off): call on a prefab's object.
        public static ShowWhenEnabled AddHidden(GameObject gameObject)
        {
            ShowWhenEnabled shown = gameObject.AddComponent<ShowWhenEnabled>();
            shown.enabled = false;
            shown.Show(false);
            return shown;
        }

        void Show(bool shown)
        {
            Graphic graphic = GetComponent<Graphic>();
            if (graphic != null)
                graphic.enabled = shown;
            foreach (Transform child in transform)
                child.gameObject.SetActive(shown);
        }
    }
}
