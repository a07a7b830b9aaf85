using KyvexEngine;

// A laid-out scroll view of 20 solid-coloured boxes (120 x 40 each, box i
// in BoxColor(i)) in a 160 x 200 view at the top left, and a window whose
// title drags it, filled with a magenta picture. Beside them, in a 140 x 100
// area at (170, 10), a scroll view that always shows both bars around an
// orange picture that fits. A button at (20, 430, 200, 40) lies where the
// window is dragged to; a tap on it turns the square at (250, 440) from green
// to red. Logs where the views have scrolled and where the window is whenever
// one of them changes, and every tap the button takes.
public class ScrollAndWindow : MonoBehaviour
{
    const int kBoxes = 20;
    readonly GUIContent[] boxes = new GUIContent[kBoxes];
    GUIContent fill;
    GUIStyle plain;
    Vector2 scroll;
    Vector2 fittingScroll;
    GUIContent fitting;
    Rect windowRect = new Rect(170, 230, 140, 120);
    Vector2 grab;
    int buttonTaps;
    string reported = "";

    public static Color32 BoxColor(int i) { return new Color32((byte)(10 * i + 20), (byte)(200 - 8 * i), (byte)(60 + 5 * i), 255); }

    static GUIContent Picture(int width, int height, Color color)
    {
        var texture = new Texture2D(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                texture.SetPixel(x, y, color);
        texture.Apply();
        var content = new GUIContent();
        content.image = texture;
        return content;
    }

    void Start()
    {
        plain = new GUIStyle();
        for (int i = 0; i < kBoxes; ++i)
        {
            Color32 c = BoxColor(i);
            boxes[i] = Picture(120, 40, new Color(c.r / 255f, c.g / 255f, c.b / 255f, 1));
        }
        fill = Picture(100, 60, new Color(1, 0, 1, 1));
        fitting = Picture(100, 40, new Color(1, 0.5f, 0, 1));
    }

    void OnGUI()
    {
        scroll = GUIAutoLayout.OpenScrollViewControl(scroll, GUIAutoLayout.FixedWidth(160), GUIAutoLayout.FixedHeight(200));
        foreach (GUIContent box in boxes)
            GUIAutoLayout.LabelControl(box, plain);
        GUIAutoLayout.CloseScrollViewControl();
        GUIAutoLayout.OpenAreaControl(new Rect(170, 10, 140, 100));
        GUISkin skin = GUI.ActiveSkin;
        fittingScroll = GUIAutoLayout.OpenScrollViewControl(fittingScroll, true, true, skin.horizontalScrollbarStyle,
                                                            skin.verticalScrollbarStyle, skin.scrollViewStyle);
        GUIAutoLayout.LabelControl(fitting, plain);
        GUIAutoLayout.CloseScrollViewControl();
        GUIAutoLayout.CloseAreaControl();
        if (GUI.ButtonControl(new Rect(20, 430, 200, 40), "Behind"))
            Debug.Log("the button under the window took tap " + ++buttonTaps);
        GUI.color = buttonTaps == 0 ? Color.green : Color.red;
        GUI.TextureControl(new Rect(250, 440, 40, 30), Texture2D.whiteTexture);
        GUI.color = Color.white;
        windowRect = GUI.WindowControl(1, windowRect, DrawWindow, "Drag me");
        string now = "scrolled to " + scroll.y + ", window at " + windowRect.x + "," + windowRect.y +
                     ", fitting view scrolled to " + fittingScroll.y;
        if (Event.current.type == EventType.Repaint && now != reported)
            Debug.Log(reported = now);
    }

    // Pressing the title (the top 18 points) and dragging moves the window
    // with the mouse; mouse positions here are the window's own.
    void DrawWindow(int id)
    {
        Event e = Event.current;
        int drag = GUIUtility.GetControlID(FocusType.Passive, new Rect(0, 0, windowRect.width, 18));
        switch (e.GetTypeForControl(drag))
        {
            case EventType.MouseDown:
                if (new Rect(0, 0, windowRect.width, 18).Contains(e.mousePosition))
                {
                    GUIUtility.hotControl = drag;
                    grab = e.mousePosition;
                    e.Use();
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == drag)
                {
                    windowRect.x += e.mousePosition.x - grab.x;
                    windowRect.y += e.mousePosition.y - grab.y;
                    e.Use();
                }
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControl == drag)
                {
                    GUIUtility.hotControl = 0;
                    e.Use();
                }
                break;
        }
        GUIAutoLayout.LabelControl(fill, plain);
    }
}
