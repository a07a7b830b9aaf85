using KyvexEngine;

// An immediate-mode label and button at the bottom of the screen.
public class GuiPanel : MonoBehaviour
{
    void OnGUI()
    {
        GUI.LabelControl(new Rect(20, 360, 200, 30), "OnGUI label");
        GUI.ButtonControl(new Rect(20, 400, 160, 50), "OnGUI button");
    }
}
