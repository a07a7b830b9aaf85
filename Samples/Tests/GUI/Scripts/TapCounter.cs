using KyvexEngine;

// Draws a box, a red label counting the taps on the button below it, the
// button, and a 2:1 blue picture fitted into a square; logs "clicked" on
// every click.
public class TapCounter : MonoBehaviour
{
    int taps;
    Texture2D picture;

    void Start()
    {
        picture = new Texture2D(64, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                picture.SetPixel(x, y, new Color(0, 0, 1, 1));
        picture.Apply();
    }

    void OnGUI()
    {
        GUI.BoxControl(new Rect(10, 10, 200, 100), "");
        GUI.color = Color.red;
        GUI.LabelControl(new Rect(10, 120, 200, 30), "Taps: " + taps);
        GUI.color = Color.white;
        if (GUI.ButtonControl(new Rect(10, 160, 120, 40), "Tap"))
        {
            ++taps;
            Debug.Log("clicked");
        }
        GUI.TextureControl(new Rect(220, 10, 80, 80), picture, TextureScaleMode.FitInRect);
    }
}
