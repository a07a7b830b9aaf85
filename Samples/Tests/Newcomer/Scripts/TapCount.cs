using KyvexEngine;
using KyvexEngine.UI;

// Shows the button's clicks on the label: "Taps 1" after the first.
public class TapCount : MonoBehaviour
{
    public Text label;
    int taps;

    void Start()
    {
        GetComponent<Button>().onClick.AddListener(() => { ++taps; label.text = "Taps " + taps; });
    }
}
