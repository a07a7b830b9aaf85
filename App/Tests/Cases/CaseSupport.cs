using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Runtime.CompilerServices;
using KyvexApp;
using KyvexEngine;

namespace KyvexAppTests
{
    // Frames of the engine, run from a table: each is 0.02 s of game time.
    public static class Frames
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Tick(int count);

        // Frames until the condition holds, for at most that many seconds of
        // real time (network answers take real time); whether it held.
        public static bool Until(Func<bool> condition, double realSeconds = 20.0)
        {
            Stopwatch watch = Stopwatch.StartNew();
            while (!condition())
            {
                if (watch.Elapsed.TotalSeconds > realSeconds)
                    return false;
                Tick(1);
                System.Threading.Thread.Sleep(1);
            }
            return true;
        }
    }

    // Lines of the host's event script (touches, rotations), run at once.
    public static class HostEvents
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Run(string script);
    }

    // The engine log's messages since the last Clear, one a line.
    public static class EngineLog
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Text();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Clear();
    }

    // What scripts cannot read themselves.
    public static class Probe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool ColliderEnabled(Collider collider);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TagAsMainCamera(GameObject gameObject);

        // One of the engine's built-in tags by number (6 "Player", 7 "GameController").
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Tag(GameObject gameObject, int tag);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int RequestedOrientation();
    }

    // The printed page's fixture: its data set ("page", one target "page")
    // and the camera frames the AR camera films (the page shows in 30-89).
    // A UI text on an object of its own (a button's caption, for instance).
    public static class Labels
    {
        public static KyvexEngine.UI.Text Make(string name)
        {
            return new GameObject(name, typeof(RectTransform)).AddComponent<KyvexEngine.UI.Text>();
        }
    }

    public static class PageFixture
    {
        public static string Folder { get { return Environment.GetEnvironmentVariable("KYVEX_APP_TEST_PAGE"); } }
        public static string DataSet { get { return Path.Combine(Folder, "page.xml"); } }
        public static string Frames { get { return Path.Combine(Folder, "frames"); } }
    }

    // The test's catalog service: its address and its folder.
    public static class Service
    {
        public static string Folder { get { return Environment.GetEnvironmentVariable("KYVEX_APP_TEST_SERVICE"); } }
        public static string Address { get { return Environment.GetEnvironmentVariable("KYVEX_APP_SERVER"); } }
        public static string Url(string path) { return "http://" + Address + path; }
        public static string File(string path) { return Path.Combine(Folder, "files", path); }

        public static string[] Requests()
        {
            string log = Path.Combine(Folder, "requests.log");
            return System.IO.File.Exists(log) ? System.IO.File.ReadAllLines(log) : new string[0];
        }

        // The requests logged after the first `skip`.
        public static string[] RequestsAfter(int skip) { return Requests().Skip(skip).ToArray(); }
    }

    // The failed cases of one table.
    // Real sound for the page audio rows: a short tone written as a WAV file
    // and downloaded by the engine from its file:// URL.
    public static class ToneClip
    {
        // A mono 16-bit WAV of a 440 Hz tone, seconds long.
        public static void Write(string path, double seconds = 2.0)
        {
            const int rate = 22050;
            int frames = (int)(rate * seconds);
            Directory.CreateDirectory(Path.GetDirectoryName(path));
            using (var writer = new BinaryWriter(File.Create(path)))
            {
                writer.Write(new[] { (byte)'R', (byte)'I', (byte)'F', (byte)'F' });
                writer.Write(36 + frames * 2);
                writer.Write(new[] { (byte)'W', (byte)'A', (byte)'V', (byte)'E', (byte)'f', (byte)'m', (byte)'t', (byte)' ' });
                writer.Write(16);
                writer.Write((short)1);
                writer.Write((short)1);
                writer.Write(rate);
                writer.Write(rate * 2);
                writer.Write((short)2);
                writer.Write((short)16);
                writer.Write(new[] { (byte)'d', (byte)'a', (byte)'t', (byte)'a' });
                writer.Write(frames * 2);
                for (int i = 0; i < frames; i++)
                    writer.Write((short)(8000 * Math.Sin(2 * Math.PI * 440 * i / rate)));
            }
        }

        // The tone's clip once the engine's download of it is ready to play.
        public static AudioClip Load(string name)
        {
            string path = Path.Combine(AppPrefs.DataFolder, "tones", name + ".wav");
            Write(path);
            var request = new WWW("file://" + path);
            AudioClip clip = null;
#pragma warning disable 618 // the readiness the engine offers for download clips
            bool ready = Frames.Until(() => (clip = clip ?? request.GetAudioClip(false)) != null && clip.isReadyToPlay);
#pragma warning restore 618
            return ready ? clip : null;
        }

        // A source playing nothing yet, on its own object, with the tone's clip.
        public static AudioSource Source(string name, AudioClip clip)
        {
            AudioSource source = new GameObject(name).AddComponent<AudioSource>();
            source.clip = clip;
            return source;
        }
    }

    public sealed class Report
    {
        readonly List<string> m_Failures = new List<string>();

        public void That(bool holds, string what)
        {
            if (!holds)
                m_Failures.Add(what);
        }

        public void Same<T>(T actual, T expected, string what)
        {
            if (!EqualityComparer<T>.Default.Equals(actual, expected))
                m_Failures.Add(what + ": got " + Show(actual) + ", expected " + Show(expected));
        }

        // The exception type the action raises (none, or another, fails).
        public void Raises<E>(Action action, string what) where E : Exception
        {
            try
            {
                action();
                m_Failures.Add(what + ": raised nothing, expected " + typeof(E).Name);
            }
            catch (E)
            {
            }
            catch (Exception e)
            {
                m_Failures.Add(what + ": raised " + e.GetType().Name + " (" + e.Message + "), expected " +
                               typeof(E).Name);
            }
        }

        // Runs the table's body; an exception escaping it is a failure too.
        public static string Of(Action<Report> body)
        {
            var report = new Report();
            try
            {
                body(report);
            }
            catch (Exception e)
            {
                report.m_Failures.Add("the table threw " + e);
            }
            return string.Join("\n", report.m_Failures);
        }

        static string Show<T>(T value)
        {
            return value == null ? "null" : "\"" + value + "\"";
        }
    }
}
