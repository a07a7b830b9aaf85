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
    // pass (only the lines that fit the box are laid out).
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

        void OnGUI()
        {
            if (!AppConfig.ShowConsole)
                return;
            GUI.BoxControl(new Rect(10, 10, Screen.width - 20, Screen.height / 2 - 10), RecentText(ShownLines));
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
        }
    }
}
