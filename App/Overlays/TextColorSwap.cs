using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Switches the colour of the UI text on its game object between two
    // colours, for UI events (ApplyFirst, ApplySecond). Main thread only.
    public class TextColorSwap : MonoBehaviour
    {
        public Text Target;
        public Color FirstColor = Color.white;
        public Color SecondColor = Color.white;

        void Start()
        {
            Target = GetComponent<Text>();
        }

        public void ApplyFirst() { Target.color = FirstColor; }
        public void ApplySecond() { Target.color = SecondColor; }
    }
}
