using KyvexEngine;

// Opens the on-screen keyboard in the second frame and logs, every frame,
// "keyboard TEXT active A done D cancelled C".
public class KeyboardProbe : MonoBehaviour
{
    TouchScreenKeyboard keyboard;

    void Update()
    {
        if (Time.frameCount == 2)
            keyboard = TouchScreenKeyboard.Open("start", TouchScreenKeyboardType.Default, false, false);
        if (keyboard != null)
            Debug.Log("keyboard " + keyboard.text + " active " + keyboard.active + " done " + keyboard.done +
                      " cancelled " + keyboard.wasCanceled);
    }
}
