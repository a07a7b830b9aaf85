using KyvexApp;
using KyvexEngine;

namespace KyvexAppTests
{
    // The debug console: newest line first, nothing kept or written while
    // logging is off (the console object is made all the same), a text
    // capped at its newest MaxLines lines, the newest lines for the screen.
    public static class ConsoleCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                FreshConsole();
                DebugConsole.Log("a");
                DebugConsole.Log("b");
                report.Same(DebugConsole.Instance.Text, "b\na\n", "newest first, each line followed by a break");
                DebugConsole.Log("c");
                report.Same(DebugConsole.Instance.RecentText(2), "c\nb\n", "the on-screen box's newest lines");
                report.That(GameObject.Find(AppTexts.ConsoleObjectName) != null, "the console has its game object");

                FreshConsole();
                AppConfig.DebugLog = false;
                EngineLog.Clear();
                DebugConsole.Log("kept nowhere");
                AppConfig.DebugLog = true;
                report.That(DebugConsole.Instance != null, "logging off still makes the console");
                report.Same(DebugConsole.Instance.Text, "", "logging off keeps nothing");
                report.That(!EngineLog.Text().Contains("kept nowhere"), "logging off writes nothing");

                FreshConsole();
                DebugConsole.Log("oldest");
                for (int i = 0; i < DebugConsole.MaxLines + 4; i++)
                    DebugConsole.Instance.Add("line " + i);
                string text = DebugConsole.Instance.Text;
                report.Same(DebugConsole.Instance.LineCount, DebugConsole.MaxLines, "lines kept");
                report.That(text.StartsWith("line " + (DebugConsole.MaxLines + 3) + "\n"), "the newest line first");
                report.That(text.EndsWith("\nline 4\n"), "the oldest kept line last");
                report.That(!text.Contains("oldest"), "older lines are dropped");
            });
        }

        // A scene change would do the same: the next Log makes a new console.
        static void FreshConsole()
        {
            if (DebugConsole.Instance != null)
                Object.DestroyImmediate(DebugConsole.Instance.gameObject);
        }
    }
}
