// Scripts that use the class library the way game scripts do: formatting
// (which reaches the runtime's native helpers through its dll map), the
// System and System.Core assemblies (resolved through the assembly cache),
// and web requests (made through the class library's configuration system).
using System.Diagnostics;
using System.Globalization;
using System.Linq;

namespace KyvexTests
{
    public static class ClassLibraryUse
    {
        public static string FormatFloat() { return 1.5f.ToString(CultureInfo.InvariantCulture); }

        public static bool StopwatchRuns()
        {
            Stopwatch watch = Stopwatch.StartNew();
            watch.Stop();
            return watch.ElapsedTicks >= 0;
        }

        public static int SumWithLinq() { return Enumerable.Range(1, 4).Select(n => n * n).Sum(); }

        // Made, not sent.
        public static string WebRequestKind()
        {
            return System.Net.WebRequest.Create("http://127.0.0.1:9/").GetType().Name;
        }
    }
}
