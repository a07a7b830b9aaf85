using System.Collections.Generic;
using System.Text;
using KyvexEngine;

namespace KyvexApp
{
    // The app's logging entry: every script logs through DebugConsole.Log,
    // which writes to the engine log and keeps an on-screen copy, newest line
    // first, while the debug-log setting is on. The copy keeps the newest
    // MaxLines lines (older ones are dropped), and its text is made only
    // when asked for, so a long run costs neither quadratic time nor
    // unbounded memory.
    //
    // While the on-screen-console setting is on, the console draws its
    // newest lines in a box over the top half of the screen, every GUI
    // pass. The box is placed in the phone layout's units, as the screens
    // are (PhoneLayoutScaler), so its text is as large on a retina screen or
    // a tablet as on the phone the layout is made for; the lines wrap at the
    // box's width and only the newest lines that fit its height are shown,
    // so no text runs out of the box.
    //
    // Main thread only: Log may create the console's game object. The
    // console lives with its scene unless preserved; a later Log then makes a
    // new one with an empty text.
    public class DebugConsole : MonoBehaviour
    {
        public const int MaxLines = 100000;
        public const int ShownLines = 40;  // the most the on-screen box holds

        public static DebugConsole Instance;

        readonly Queue<string> m_Lines = new Queue<string>();  // oldest first
        string m_Text = "";
        bool m_TextStale;

        // The console text: each kept line followed by a line break, newest first.
        public string Text
        {
            get
            {
                if (m_TextStale)
                {
                    string[] lines = m_Lines.ToArray();
                    var text = new StringBuilder();
                    for (int i = lines.Length - 1; i >= 0; i--)
                        text.Append(lines[i]).Append(AppTexts.ConsoleLineBreak);
                    m_Text = text.ToString();
                    m_TextStale = false;
                }
                return m_Text;
            }
        }

        public int LineCount { get { return m_Lines.Count; } }

        // The newest `count` lines as the console text shows them.
        public string RecentText(int count)
        {
            string[] lines = m_Lines.ToArray();
            var text = new StringBuilder();
            for (int i = lines.Length - 1; i >= 0 && i >= lines.Length - count; i--)
                text.Append(lines[i]).Append(AppTexts.ConsoleLineBreak);
            return text.ToString();
        }

        GUIStyle m_BoxStyle;           // the skin's box, wrapping its lines
        string m_Fitted;               // the newest lines that fit m_FittedBox
        Rect m_FittedBox;              // layout units
        bool m_FittedStale = true;

        void OnGUI()
        {
            if (!AppConfig.ShowConsole)
                return;
            if (m_BoxStyle == null)
                m_BoxStyle = new GUIStyle(GUI.ActiveSkin.boxStyle) { wordWrap = true };
            float unit = PhoneLayoutScaler.FactorFor(Screen.width, Screen.height);
            Matrix4x4 matrix = GUI.TransformMatrix;
            GUI.TransformMatrix = Matrix4x4.Scale(new Vector3(unit, unit, 1));
            float width = Screen.width / unit, height = Screen.height / unit;
            Rect box = new Rect(10, 10, width - 20, Mathf.Floor(height / 2) - 10);
            GUI.BoxControl(box, FittingText(box), m_BoxStyle);
            GUI.TransformMatrix = matrix;
        }

        // The newest lines, up to ShownLines, whose wrapped text fits the
        // box (the newest one always); laid out again only when a line came
        // or the box changed.
        string FittingText(Rect box)
        {
            if (!m_FittedStale && box == m_FittedBox)
                return m_Fitted;
            m_Fitted = RecentText(1);
            for (int count = 2; count <= ShownLines && count <= m_Lines.Count; count++)
            {
                string text = RecentText(count);
                if (m_BoxStyle.CalcHeight(new GUIContent(text), box.width) > box.height)
                    break;
                m_Fitted = text;
            }
            m_FittedBox = box;
            m_FittedStale = false;
            return m_Fitted;
        }

        public static void Log(string text)
        {
            if (Keep(text))
                Debug.Log(text);
        }

        // The same, written to the engine log as an error.
        public static void LogError(string text)
        {
            if (Keep(text))
                Debug.LogError(text);
        }

        // Makes the console when there is none; false when logging is off.
        static bool Keep(string text)
        {
            if (Instance == null)
                Instance = new GameObject(AppTexts.ConsoleObjectName).AddComponent<DebugConsole>();
            if (!AppConfig.DebugLog)
                return false;
            Instance.Add(text);
            return true;
        }

        internal void Add(string text)
        {
            m_Lines.Enqueue(text);
            if (m_Lines.Count > MaxLines)
                m_Lines.Dequeue();
            m_TextStale = true;
            m_FittedStale = true;
        }
    }
}
