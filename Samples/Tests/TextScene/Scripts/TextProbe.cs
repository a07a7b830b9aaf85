using KyvexEngine;

// Logs where the layout puts every glyph of the scene's two texts, and of
// the text the 3D text gets in the third Update, as lines TextFrameCheck.py
// reads:
//   layout <label> <width> <height>        the text's size in font pixels
//   glyph <label> <x0> <y0> <x1> <y1>      a glyph quad from the text's
//                                          top-left, in font pixels, y down
//   changed <frame count>                  when the 3D text was given the new text
public class TextProbe : MonoBehaviour
{
    public const string Changed = "Hi\nthere";

    TextMesh text;
    Font font;  // the built-in one, which both texts use
    int updates;

    void Start()
    {
        text = FindObjectOfType<TextMesh>();
        font = (Font)Resources.Load("builtin/arial");
        Report("mesh", "Hello");
        Report("changed", Changed);
        Report("screen", "Score 42");
    }

    void Update()
    {
        Debug.Log("update " + (++updates) + " frame " + Time.frameCount);
        if (updates != 3)
            return;
        text.text = Changed;
        Debug.Log("changed " + Time.frameCount);
    }

    void Report(string label, string str)
    {
        TextGenerationSettings settings = new TextGenerationSettings();
        settings.font = font;
        settings.color = Color.white;
        settings.lineSpacing = 1;
        settings.scaleFactor = 1;
        settings.richText = true;
        settings.textAnchor = TextAnchor.UpperLeft;
        settings.pivot = new Vector2(0, 1);
        settings.verticalOverflow = VerticalWrapMode.Overflow;
        settings.horizontalOverflow = HorizontalWrapMode.Overflow;
        settings.updateBounds = true;
        TextGenerator generator = new TextGenerator();
        generator.Populate(str, settings);
        Rect extents = generator.rectExtents;
        string lines = "layout " + label + " " + extents.width + " " + extents.height;
        UIVertex[] vertices = generator.GetVerticesArray();
        for (int quad = 0; quad + 4 <= vertices.Length; quad += 4)
        {
            Vector3 a = vertices[quad].position, c = vertices[quad + 2].position;
            if (a.x == c.x || a.y == c.y)
                continue;  // the empty quad of a line break or the end
            lines += "\nglyph " + label + " " + Mathf.Min(a.x, c.x) + " " + -Mathf.Max(a.y, c.y) + " " +
                     Mathf.Max(a.x, c.x) + " " + -Mathf.Min(a.y, c.y);
        }
        Debug.Log(lines);
        generator.Dispose();
    }
}
