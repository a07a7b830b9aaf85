using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // The types of a GUI input event; values are the native record's.
    public enum EventType
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        DragUpdated = 9,
        DragPerform = 10,
        Ignore = 11,
        Used = 12,
        ValidateCommand = 13,
        ExecuteCommand = 14,
        DragExited = 15,
        ContextClick = 16
    }

    // Modifier bits of an event.
    [Flags]
    public enum EventModifiers
    {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
        Numeric = 16,
        CapsLock = 32,
        FunctionKey = 64
    }

    // The script-side view of one native input event. An event made by
    // either of its constructors owns its native record and frees it when
    // finalized; one made from an address only borrows the record, which its
    // owner keeps alive. During a GUI dispatch `current` is the master event,
    // whose record the native GUI writes every dispatched event into.
    // Main thread only, except the finalizer.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        // Read and written by the engine: the record's address, then whether
        // this object owns it (set by Init and InitCopy only).
        internal IntPtr nativePtr;
        int m_OwnsRecord;

        static Event s_Current;
        static Event s_MasterEvent;
        static Dictionary<string, int> keyNameTable;

        public Event() { Init(); }

        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentException(ScriptApiTexts.EventCopyOfNull);
            InitCopy(other);
        }

        // Borrows the record at the address; the caller keeps it alive.
        public Event(IntPtr ptr) { InitPtr(ptr); }

        ~Event() { Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitCopy(Event other);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitPtr(IntPtr ptr);

        // The stored type, unfiltered.
        public extern EventType rawType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // The type as the GUI's controls see it (ignored outside the clip or while disabled).
        public extern EventType type { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern EventType GetTypeForControl(int controlID);

        public Vector2 mousePosition
        {
            get { Vector2 value; Internal_GetMousePosition(out value); return value; }
            set { Internal_SetMousePosition(this, value); }
        }

        public Vector2 delta
        {
            get { Vector2 value; Internal_GetMouseDelta(out value); return value; }
            set { Internal_SetMouseDelta(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_GetMousePosition(out Vector2 value);
        static void Internal_SetMousePosition(Event e, Vector2 value) { INTERNAL_CALL_Internal_SetMousePosition(e, ref value); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_SetMousePosition(Event e, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_GetMouseDelta(out Vector2 value);
        static void Internal_SetMouseDelta(Event e, Vector2 value) { INTERNAL_CALL_Internal_SetMouseDelta(e, ref value); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_SetMouseDelta(Event e, ref Vector2 value);

        // Not tracked on this platform: a fixed ray up the y axis.
        public Ray pointerRay
        {
            get { return new Ray(Vector3.up, Vector3.up); }
            set {}
        }

        public extern int button { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern EventModifiers modifiers { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float pressure { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int clickCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern char character { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // Set natively only: the setter changes nothing.
        public extern string commandName { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern KeyCode keyCode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public bool shift { get { return HasModifier(EventModifiers.Shift); } set { SetModifier(EventModifiers.Shift, value); } }
        public bool control { get { return HasModifier(EventModifiers.Control); } set { SetModifier(EventModifiers.Control, value); } }
        public bool alt { get { return HasModifier(EventModifiers.Alt); } set { SetModifier(EventModifiers.Alt, value); } }
        public bool command { get { return HasModifier(EventModifiers.Command); } set { SetModifier(EventModifiers.Command, value); } }
        public bool modifier16 { get { return HasModifier(EventModifiers.Numeric); } set { SetModifier(EventModifiers.Numeric, value); } }
        public bool modifier32 { get { return HasModifier(EventModifiers.CapsLock); } set { SetModifier(EventModifiers.CapsLock, value); } }
        public bool functionKey { get { return HasModifier(EventModifiers.FunctionKey); } }

        bool HasModifier(EventModifiers bit) { return (modifiers & bit) != 0; }

        void SetModifier(EventModifiers bit, bool on)
        {
            modifiers = on ? modifiers | bit : modifiers & ~bit;
        }

        public bool isKeyEvent
        {
            get { EventType t = type; return t == EventType.KeyDown || t == EventType.KeyUp; }
        }

        public bool isMouseEvent
        {
            get { EventType t = type; return t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseMove || t == EventType.MouseDrag; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Use();

        public static Event current
        {
            get { return s_Current; }
            set
            {
                s_Current = value ?? s_MasterEvent;
                Internal_SetNativeEvent(s_Current.nativePtr);
            }
        }

        // Called by the engine before it copies the event it dispatches into
        // the current record.
        static void Internal_MakeMasterEventCurrent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event();
            s_Current = s_MasterEvent;
            Internal_SetNativeEvent(s_MasterEvent.nativePtr);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetNativeEvent(IntPtr ptr);

        // Moves the oldest queued GUI event into outEvent's record; false when none is queued.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool PopEvent(Event outEvent);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetEventCount();

        // A key-down event from a description: modifier prefixes ("#" shift,
        // "^" control, "&" alt, "%" command) and a key name ("a", "return",
        // "[+]", "f5", a KeyCode member name, ...).
        public static Event ParseKeyboardEvent(string key)
        {
            Event e = new Event();
            e.type = EventType.KeyDown;
            if (string.IsNullOrEmpty(key))
                return e;
            int start = 0;
            for (; start < key.Length; ++start)
            {
                EventModifiers bit;
                switch (key[start])
                {
                    case '#': bit = EventModifiers.Shift; break;
                    case '%': bit = EventModifiers.Command; break;
                    case '&': bit = EventModifiers.Alt; break;
                    case '^': bit = EventModifiers.Control; break;
                    default: bit = EventModifiers.None; break;
                }
                if (bit == EventModifiers.None)
                    break;
                e.modifiers |= bit;
            }
            string name = key.Substring(start).ToLowerInvariant();
            int row;
            if (KeyNames().TryGetValue(name, out row))
            {
                ApplyKeyNameRow(e, row);
                return e;
            }
            if (name.Length != 1)
            {
                try
                {
                    e.keyCode = (KeyCode)Enum.Parse(typeof(KeyCode), name, true);
                }
                catch (ArgumentException)
                {
                    Debug.LogError(string.Format(ScriptApiTexts.UnknownKeyName, name));
                }
                return e;
            }
            e.character = name[0];
            e.keyCode = (KeyCode)name[0];
            if (e.modifiers != EventModifiers.None)
                e.character = '\0';
            return e;
        }

        static Dictionary<string, int> KeyNames()
        {
            if (keyNameTable == null)
            {
                string[] names = ScriptApiTexts.KeyNames;
                var table = new Dictionary<string, int>(names.Length);
                for (int i = 0; i < names.Length; ++i)
                    table[names[i]] = i;
                keyNameTable = table;
            }
            return keyNameTable;
        }

        // Row `row` of the key-name table: keypad keys and the enter and
        // return keys carry a character; navigation, editing and function
        // keys are function keys; return and space never are.
        static void ApplyKeyNameRow(Event e, int row)
        {
            const string keypadCharacters = "0123456789./-+==\n";
            const EventModifiers fn = EventModifiers.FunctionKey;
            if (row <= 16)
            {
                e.character = keypadCharacters[row];
                e.keyCode = (KeyCode)(row <= 11 ? 256 + row : row <= 13 ? 257 + row : row <= 15 ? 272 : 271);
                return;
            }
            switch (row)
            {
                case 17: e.keyCode = KeyCode.UpArrow; e.modifiers |= fn; return;
                case 18: e.keyCode = KeyCode.DownArrow; e.modifiers |= fn; return;
                case 19: e.keyCode = KeyCode.LeftArrow; e.modifiers |= fn; return;
                case 20: e.keyCode = KeyCode.RightArrow; e.modifiers |= fn; return;
                case 21: e.keyCode = KeyCode.Insert; e.modifiers |= fn; return;
                case 22: e.keyCode = KeyCode.Home; e.modifiers |= fn; return;
                case 23: e.keyCode = KeyCode.End; e.modifiers |= fn; return;
                case 24:
                case 27: e.keyCode = KeyCode.PageDown; e.modifiers |= fn; return;
                case 25:
                case 26: e.keyCode = KeyCode.PageUp; e.modifiers |= fn; return;
                case 28: e.keyCode = KeyCode.Backspace; e.modifiers |= fn; return;
                case 29: e.keyCode = KeyCode.Delete; e.modifiers |= fn; return;
                case 30: e.keyCode = KeyCode.Tab; return;
                case 46: e.keyCode = KeyCode.Escape; return;
                case 47: e.character = '\n'; e.keyCode = KeyCode.Return; e.modifiers &= ~fn; return;
                case 48: e.keyCode = KeyCode.Space; e.character = ' '; e.modifiers &= ~fn; return;
                default: e.keyCode = (KeyCode)(KeyCode.F1 + (row - 31)); e.modifiers |= fn; return;
            }
        }

        public override int GetHashCode()
        {
            int hash = 1;
            if (isKeyEvent)
                hash = (ushort)keyCode;
            if (isMouseEvent)
                hash = mousePosition.GetHashCode();
            return (hash * 37) | (int)modifiers;
        }

        // Key events compare by key code, mouse events by position; both
        // need the same filtered type and modifiers (bit 32 aside). No other
        // event equals anything but itself.
        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (object.ReferenceEquals(this, obj))
                return true;
            if (obj.GetType() != GetType())
                return false;
            Event other = (Event)obj;
            if (type != other.type || (modifiers & ~EventModifiers.CapsLock) != (other.modifiers & ~EventModifiers.CapsLock))
                return false;
            if (isKeyEvent)
                return keyCode == other.keyCode;
            if (isMouseEvent)
                return mousePosition == other.mousePosition;
            return false;
        }

        public override string ToString()
        {
            EventType t = type;
            if (isKeyEvent)
            {
                if (character == '\0')
                    return string.Format(ScriptApiTexts.KeyEventFormat, t, modifiers, keyCode);
                return ScriptApiTexts.KeyEventTypeLabel + t + ScriptApiTexts.KeyEventCharacterLabel + (int)character +
                       ScriptApiTexts.KeyEventModifiersLabel + modifiers + ScriptApiTexts.KeyEventKeyCodeLabel + keyCode;
            }
            if (isMouseEvent)
                return string.Format(ScriptApiTexts.MouseEventFormat, t, mousePosition, modifiers);
            if (t == EventType.ValidateCommand || t == EventType.ExecuteCommand)
                return string.Format(ScriptApiTexts.CommandEventFormat, t, commandName);
            return "" + t;
        }
    }
}
