using KyvexEngine;
using KyvexEngine.UI;

// On the canvas: builds a red panel and, over it, a dropdown of three
// options with the default controls (no sprites: plain white images), and
// logs "value N" and "chosen in frame N at T" for each value chosen, "list
// opened in frame N at T" and "list gone in frame N at T" as its pop-up list
// comes and goes (T: unscaled seconds).
public class DropdownDemo : MonoBehaviour
{
    Dropdown m_Dropdown;
    bool m_ListShown;

    void Start()
    {
        DefaultControls.Resources none = new DefaultControls.Resources();
        GameObject panel = DefaultControls.CreateImage(none);
        panel.GetComponent<Image>().color = Color.red;
        Place(panel, new Vector2(0, -80), new Vector2(120, 80));

        GameObject root = DefaultControls.CreateDropdown(none);
        Place(root, Vector2.zero, new Vector2(160, 30));
        m_Dropdown = root.GetComponent<Dropdown>();
        m_Dropdown.onValueChanged.AddListener(value =>
        {
            Debug.Log("value " + value);
            Debug.Log("chosen in frame " + Time.frameCount + " at " + Seconds());
        });
    }

    // Unscaled seconds since the start, to the millisecond.
    static string Seconds() { return Time.unscaledTime.ToString("0.000", System.Globalization.CultureInfo.InvariantCulture); }

    void Place(GameObject gameObject, Vector2 position, Vector2 size)
    {
        RectTransform rect = (RectTransform)gameObject.transform;
        rect.SetParent(transform, false);
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
    }

    void Update()
    {
        bool shown = m_Dropdown.transform.Find("Dropdown List") != null;
        if (shown != m_ListShown)
            Debug.Log((shown ? "list opened" : "list gone") + " in frame " + Time.frameCount + " at " + Seconds());
        m_ListShown = shown;
    }
}
