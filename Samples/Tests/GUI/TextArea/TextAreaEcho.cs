using KyvexEngine;

// A text area edited through the on-screen keyboard: logs the text the
// control returns whenever it differs from the kept one, and the text of
// every event that sets GUI.changed.
public class TextAreaEcho : MonoBehaviour
{
    string text = "";

    void OnGUI()
    {
        string returned = GUI.TextAreaControl(new Rect(20, 20, 200, 100), text);
        if (GUI.changed)
            Debug.Log("text area changed: " + returned);
        if (returned != text)
            Debug.Log("text area shows: " + returned);
        text = returned;
    }
}
