using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // A data explorer's option: selected, it keeps its selected colour (no
    // tint on presses); deselected, it tints again from its unselected colour.
    public class DataOptionButton : MonoBehaviour
    {
        public string Key;
        public Color Unselected = Color.white;
        public Color Selected = Color.green;
        public Button Button;

        void Start()
        {
            Button = GetComponent<Button>();
            Button.onClick.AddListener(Select);
            DataExplorerPanel.Instance.Register(this);
        }

        public void Select()
        {
            DataExplorerPanel.Instance.Show(this);
            Paint(Selected, Selectable.Transition.None);
        }

        public void Deselect() { Paint(Unselected, Selectable.Transition.ColorTint); }

        void Paint(Color normal, Selectable.Transition transition)
        {
            ColorBlock colours = Button.colors;
            colours.normalColor = normal;
            Button.colors = colours;
            Button.transition = transition;
        }
    }
}
