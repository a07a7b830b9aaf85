// Managed side of the keyboard binding tests: the calls the tests make on
// the engine's script keyboard.

namespace KyvexTests
{
    public static class KeyboardCalls
    {
        static KyvexEngine.TouchScreenKeyboard keyboard;

        public static void Open(string text, string placeholder)
        {
            keyboard = new KyvexEngine.TouchScreenKeyboard(text, KyvexEngine.TouchScreenKeyboardType.NumberPad, true, false, true, false, placeholder);
        }

        // "text|active|done|canceled".
        public static string State()
        {
            return keyboard.text + "|" + keyboard.active + "|" + keyboard.done + "|" + keyboard.wasCanceled;
        }

        public static void SetText(string text) { keyboard.text = text; }
        public static void Close() { keyboard.active = false; }
        public static void HideInput() { KyvexEngine.TouchScreenKeyboard.hideInput = true; }
        public static void Destroy() { keyboard.Destroy(); }
    }
}
