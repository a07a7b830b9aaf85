using KyvexEngine;
using KyvexEngine.UI;

// On the scroll view: logs its vertical position every frame, as
// "frame F position P content Y" (Y the content's anchored height), and the
// frame of each touch phase of finger 0.
public class ScrollLog : MonoBehaviour
{
    ScrollRect m_Scroll;

    void Start() { m_Scroll = GetComponent<ScrollRect>(); }

    void Update()
    {
        if (Input.touchCount > 0)
            Debug.Log("touch " + Input.GetTouch(0).phase + " in frame " + Time.frameCount);
        Debug.Log("frame " + Time.frameCount + " position " + m_Scroll.verticalNormalizedPosition.ToString("R") + " content " +
                  m_Scroll.content.anchoredPosition.y.ToString("R"));
    }
}
