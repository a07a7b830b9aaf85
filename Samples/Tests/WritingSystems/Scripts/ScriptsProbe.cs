using KyvexEngine;
using KyvexEngine.UI;

// Draws the immediate-mode GUI's label and logs where the layout puts every
// glyph of the scene's four labels, laid out with the built-in font at
// their size, as lines WritingSystemsCheck.py reads:
//   label <name> <text>                      the label's text
//   glyph <name> <index> <x0> <y0> <x1> <y1>  the quad of the text's
//                                            character <index> from the
//                                            text's top-left, in font
//                                            pixels, y down
// The 3D and the screen text's texts are the scene description's.
public class ScriptsProbe : MonoBehaviour
{
    const string ScreenText = "Gui カナ 漢字 안녕 สวัสดี";
    const string MeshText = "Mesh 味噌汁 中文 서울 ภาษา";
    const string GuiText = "IMGUI ひらがな 简体 한국어 ไทย";
    const int Size = 20;

    GUIStyle style;

    void Start()
    {
        Report("screen", ScreenText);
        Report("ui", FindObjectOfType<Text>().text);
        Report("mesh", MeshText);
        Report("gui", GuiText);
    }

    void OnGUI()
    {
        if (style == null)
        {
            style = new GUIStyle(GUI.ActiveSkin.labelStyle);
            style.fontSize = Size;
            style.normal.textColor = Color.green;
        }
        GUI.LabelControl(new Rect(10, 340, 300, 40), new GUIContent(GuiText), style);
    }

    void Report(string name, string text)
    {
        TextGenerationSettings settings = new TextGenerationSettings();
        settings.font = FindObjectOfType<Text>().font;  // the built-in font: the text names none
        settings.fontSize = Size;
        settings.color = Color.white;
        settings.lineSpacing = 1;
        settings.scaleFactor = 1;
        settings.textAnchor = TextAnchor.UpperLeft;
        settings.pivot = new Vector2(0, 1);
        settings.verticalOverflow = VerticalWrapMode.Overflow;
        settings.horizontalOverflow = HorizontalWrapMode.Overflow;
        TextGenerator generator = new TextGenerator();
        generator.Populate(text, settings);
        string lines = "label " + name + " " + text;
        UIVertex[] vertices = generator.GetVerticesArray();
        for (int quad = 0; quad + 4 <= vertices.Length && quad / 4 < text.Length; quad += 4)
        {
            Vector3 a = vertices[quad].position, c = vertices[quad + 2].position;
            lines += "\nglyph " + name + " " + quad / 4 + " " + Mathf.Min(a.x, c.x) + " " + -Mathf.Max(a.y, c.y) + " " +
                     Mathf.Max(a.x, c.x) + " " + -Mathf.Min(a.y, c.y);
        }
        Debug.Log(lines);
        generator.Dispose();
    }
}
