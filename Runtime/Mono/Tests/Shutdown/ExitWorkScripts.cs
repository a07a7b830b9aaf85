// Work that managed code leaves for the end of the process: a foreground
// thread still running, a process-exit handler, an object that only a
// finaliser releases and file output still in its stream's buffer.
using System;
using System.IO;
using System.Threading;

namespace KyvexShutdownTests
{
    public class FinalisedAtExit
    {
        readonly string m_LogPath;
        public FinalisedAtExit(string logPath) { m_LogPath = logPath; }
        ~FinalisedAtExit() { File.AppendAllText(m_LogPath, "finaliser\n"); }
    }

    public static class ExitWork
    {
        // Held by the class: only the shutdown releases them.
        internal static FinalisedAtExit s_Finalised;
        internal static FileStream s_Unflushed;

        public static void Leave(string folder)
        {
            string logPath = Path.Combine(folder, "exit.log");
            AppDomain.CurrentDomain.ProcessExit += (sender, args) => File.AppendAllText(logPath, "process exit\n");
            s_Finalised = new FinalisedAtExit(logPath);
            s_Unflushed = new FileStream(Path.Combine(folder, "unflushed.txt"), FileMode.Create, FileAccess.Write,
                                         FileShare.Read, 4096);
            byte[] line = System.Text.Encoding.ASCII.GetBytes("written, never flushed\n");
            s_Unflushed.Write(line, 0, line.Length);
            new Thread(() => {
                Thread.Sleep(100);
                File.AppendAllText(logPath, "foreground thread\n");
            }).Start();
        }
    }
}
