using KyvexEngine;

// A horizontal scrollbar across the top of the screen, (10, 20, 300, 20),
// its value 0 of 0..100 with a thumb of size 1: a press held on the trough
// to the right of the thumb pages it by 0.9 at once, then again every 30 ms
// once 250 ms have passed. Logs the value the last frame shows.
public class TroughHold : MonoBehaviour
{
    float value;

    void OnGUI()
    {
        value = GUI.HorizontalScrollbarControl(new Rect(10, 20, 300, 20), value, 1, 0, 100,
                                               GUI.ActiveSkin.horizontalScrollbarStyle);
    }

    void OnApplicationQuit()
    {
        Debug.Log("trough value " + value);
    }
}
