using KyvexEngine;
using KyvexEngine.UI;

// On the label: gives it the built-in font, logs the font data it was
// loaded with ("label font data SIZE ALIGNMENT MIN MAX RICH"), and in every
// Update after the first its rectangle in screen pixels ("label rect x0 y0
// x1 y1", y up) and its preferred width.
public class LabelLog : MonoBehaviour
{
    void Awake()
    {
        Text text = GetComponent<Text>();
        Debug.Log("label font data " + text.fontSize + " " + text.alignment + " " + text.resizeTextMinSize + " " +
                  text.resizeTextMaxSize + " " + text.supportRichText);
        text.font = (Font)Resources.Load("builtin/arial");
    }

    void Update()
    {
        if (Time.frameCount < 2)
            return;
        Text text = GetComponent<Text>();
        Vector3[] corners = new Vector3[4];
        ((RectTransform)transform).GetWorldCorners(corners);
        Debug.Log("label rect " + corners[0].x + " " + corners[0].y + " " + corners[2].x + " " + corners[2].y);
        Debug.Log("label width " + text.rectTransform.rect.width + " preferred " + text.preferredWidth);
    }
}
