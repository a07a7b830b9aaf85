using KyvexEngine;
using KyvexEngine.UI;

// On the label: gives it the built-in font and size 32, centred, and logs
// its rectangle in screen pixels ("label rect x0 y0 x1 y1", y up) and its
// preferred width in every Update after the first.
public class LabelLog : MonoBehaviour
{
    void Awake()
    {
        Text text = GetComponent<Text>();
        text.font = (Font)Resources.Load("builtin/arial");
        text.fontSize = 32;
        text.alignment = TextAnchor.MiddleCenter;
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
