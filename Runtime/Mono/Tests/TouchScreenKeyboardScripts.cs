// Managed side of the keyboard binding tests: the script keyboard object as
// its bindings see it (the native keyboard's address in its one field, the
// argument record passed by reference), and the calls the tests make.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        public uint keyboardType;
        public uint autocorrection;
        public uint multiline;
        public uint secure;
        public uint alert;
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class TouchScreenKeyboard
    {
        internal IntPtr m_Ptr;

        public TouchScreenKeyboard(string text, uint keyboardType, bool autocorrection, bool multiline, bool secure,
                                   bool alert, string placeholder)
        {
            var arguments = new TouchScreenKeyboard_InternalConstructorHelperArguments();
            arguments.keyboardType = keyboardType;
            arguments.autocorrection = autocorrection ? 1u : 0u;
            arguments.multiline = multiline ? 1u : 0u;
            arguments.secure = secure ? 1u : 0u;
            arguments.alert = alert ? 1u : 0u;
            TouchScreenKeyboard_InternalConstructorHelper(ref arguments, text, placeholder);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void TouchScreenKeyboard_InternalConstructorHelper(
            ref TouchScreenKeyboard_InternalConstructorHelperArguments arguments, string text, string placeholder);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Destroy();

        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool hideInput { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool done { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool wasCanceled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}

namespace KyvexTests
{
    public static class KeyboardCalls
    {
        static KyvexEngine.TouchScreenKeyboard keyboard;

        public static void Open(string text, string placeholder)
        {
            keyboard = new KyvexEngine.TouchScreenKeyboard(text, 4, true, false, true, false, placeholder);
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
