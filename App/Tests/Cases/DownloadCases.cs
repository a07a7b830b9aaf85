using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using KyvexApp;
using KyvexEngine;

namespace KyvexAppTests
{
    // Socket downloads against the test service: the edge cases of the
    // transfer (an empty body, an escaped request line, progress once a
    // frame and at most 256 KiB a frame, sub-folders), and the refusals and
    // failures: status codes, URLs with control characters, the length only
    // from its header line, stalls, a body that trickles in past the total
    // time limit and early ends, a download destroyed
    // midway, nothing left behind by a failure, completion handlers that
    // fail, and file names that are no file or the catalog's.
    public static class DownloadCases
    {
        sealed class Outcome
        {
            public SocketDownload Download;
            public bool Done;
            public Exception Error;
            public int DoneCalls, ErrorCalls;
            public readonly List<int> ProgressFrames = new List<int>();
            public readonly List<long> ReceivedAtProgress = new List<long>();
            public bool Ended { get { return Done || Error != null; } }
        }

        static string Data { get { return Application.persistentDataPath; } }

        public static string Run()
        {
            return Report.Of(report =>
            {
                SocketDownload.DefaultStallTimeout = 2.0f;
                Transfers(report);
                Refusals(report);
                Failures(report);
                Handlers(report);
                FileNames(report);
                Texts(report);
                FullDisks(report);
            });
        }

        static Outcome Start(string url, string subFolder = "", Action<SocketDownload> configure = null)
        {
            var outcome = new Outcome();
            outcome.Download = DownloadManager.Download(url, subFolder, percent =>
            {
                outcome.ProgressFrames.Add(Time.frameCount);
                outcome.ReceivedAtProgress.Add(outcome.Download.Received);
            }, () =>
            {
                outcome.Done = true;
                outcome.DoneCalls++;
            }, error =>
            {
                outcome.Error = error;
                outcome.ErrorCalls++;
            });
            if (configure != null)
                configure(outcome.Download);
            return outcome;
        }

        static Outcome Fetch(string url, string subFolder = "", Action<SocketDownload> configure = null)
        {
            Outcome outcome = Start(url, subFolder, configure);
            Frames.Until(() => outcome.Ended);
            Frames.Tick(2);  // no further callback comes
            return outcome;
        }

        static bool NoPartialFiles()
        {
            return !Directory.GetFiles(Data, "*" + AppTexts.PartialFileSuffix, SearchOption.AllDirectories).Any();
        }

        static void Transfers(Report report)
        {
            Outcome empty = Fetch(Service.Url("/files/misc/empty.bin"));
            report.That(empty.Done && empty.DoneCalls == 1, "an empty body completes");
            report.Same(empty.ProgressFrames.Count, 0, "with no progress call");
            report.Same(new FileInfo(Data + "/empty.bin").Length, 0L, "into an empty file");

            int before = Service.Requests().Length;
            Outcome spaced = Fetch(Service.Url("/files/misc/a b.bin"));
            report.That(spaced.Done, "a URL with a space downloads");
            report.That(Service.RequestsAfter(before).Contains("GET " + Service.Url("/files/misc/a%20b.bin")),
                        "its request line carries the escape");
            report.That(File.Exists(Data + "/a b.bin"), "its file name does not");

            Outcome big = Fetch(Service.Url("/files/misc/big.bin"));
            report.That(big.Done, "a large body completes");
            report.Same(new FileInfo(Data + "/big.bin").Length, 1048583L, "all of it");
            List<long> received = big.ReceivedAtProgress;
            bool atMost = true, everyFrame = true;
            for (int i = 1; i < received.Count; i++)
            {
                atMost &= received[i] - received[i - 1] <= SocketDownload.BufferSize;
                everyFrame &= big.ProgressFrames[i] == big.ProgressFrames[i - 1] + 1;
            }
            report.That(received.Count >= 5, "five frames at least for 1 MiB: " + received.Count);
            report.That(atMost && received[0] <= SocketDownload.BufferSize, "at most 256 KiB a frame");
            report.That(everyFrame, "progress once a frame, bytes or not");
            report.That(big.Download == null, "the download's object is gone once done");

            Outcome nested = Fetch(Service.Url("/files/items/11/main.bin"), "55");
            report.That(nested.Done && File.Exists(Data + "/55/main.bin"), "into a sub-folder, made when missing");

            Outcome noPort = Start("http://127.0.0.1/none.bin");
            report.Same(noPort.Download.Target.Port, 80, "a URL without a port is fetched from port 80");
            KyvexEngine.Object.DestroyImmediate(noPort.Download.gameObject);

            File.WriteAllText(Data + "/a.bin", "old");
            Outcome over = Fetch(Service.Url("/files/misc/a.bin"));
            report.That(over.Done && new FileInfo(Data + "/a.bin").Length == 100L && NoPartialFiles(),
                        "a new file takes an older one's place");

            Outcome decoy = Fetch(Service.Url("/fault/decoy/files/misc/a.bin"));
            report.That(decoy.Done, "a look-alike length header");
            report.Same(new FileInfo(Data + "/a.bin").Length, 100L, "does not set the length");
        }

        static void Refusals(Report report)
        {
            int before = Service.Requests().Length;
            foreach (string tail in new[] { "\r\nX-Injected: 1", "\n", "\u007f", "\t" })
            {
                Outcome refused = Fetch(Service.Url("/files/misc/a.bin") + tail);
                report.That(refused.Error is DownloadException && refused.ErrorCalls == 1,
                            "a URL with a control character is refused: " + (int)tail[tail.Length - 1]);
            }
            Outcome relative = Fetch("files/misc/a.bin");
            report.That(relative.Error is DownloadException, "a relative URL is refused");
            report.Same(Service.RequestsAfter(before).Length, 0, "before any request");

            File.WriteAllText(Data + "/kept.bin", "old");
            foreach (string[] c in new[] { new[] { "404", "404" }, new[] { "500html", "500" } })
            {
                Outcome status = Fetch(Service.Url("/fault/" + c[0] + "/files/misc/kept.bin"));
                report.That(status.Error is DownloadException && status.Error.Message.Contains(c[1]),
                            "status " + c[1] + " fails: " + status.Error);
                report.Same(File.ReadAllText(Data + "/kept.bin"), "old", "and leaves the file as it was");
            }
            Outcome noLength = Fetch(Service.Url("/fault/nolength/files/misc/a.bin"));
            report.That(noLength.Error is DownloadException, "no Content-Length fails");
        }

        static void Failures(Report report)
        {
            var watch = System.Diagnostics.Stopwatch.StartNew();
            Outcome silent = Fetch(Service.Url("/fault/stall/files/misc/a.bin"), "", d => d.StallTimeout = 1);
            report.That(silent.Error is TimeoutException, "a server that never answers times out: " + silent.Error);
            Outcome stalled = Fetch(Service.Url("/fault/stallbody/files/misc/big.bin"), "", d => d.StallTimeout = 1);
            report.That(stalled.Error is TimeoutException, "a body that stops times out: " + stalled.Error);
            string slowUrl = Service.Url("/fault/trickle/files/misc/big.bin");
            Outcome slow = Fetch(slowUrl, "", d => d.TotalTimeout = 1);
            report.That(slow.Error is TimeoutException && slow.Error.Message == AppTexts.TransferTooLong + slowUrl,
                        "a body that keeps trickling in ends at the total time limit: " + slow.Error);
            report.That(slow.Download == null && slow.ErrorCalls == 1, "once, its object gone");
            report.That(watch.Elapsed.TotalSeconds < 12, "all three within their time-outs");
            // The collector's stop-the-world interrupts the worker's wait for
            // the header again and again, as a busy scene's allocations do.
            Outcome collected = Start(Service.Url("/fault/stall/files/misc/a.bin"), "", d => d.StallTimeout = 2);
            Frames.Until(() =>
            {
                GC.Collect();
                return collected.Ended;
            }, 10.0);
            report.That(collected.Error is TimeoutException,
                        "a server that never answers times out while garbage is collected: " + collected.Error);
            report.That(!File.Exists(Data + "/big.bin") || new FileInfo(Data + "/big.bin").Length == 1048583,
                        "a stalled download leaves the complete file of before");

            File.Delete(Data + "/big.bin");
            Outcome cut = Fetch(Service.Url("/fault/truncate/files/misc/big.bin"));
            report.That(cut.Error is DownloadException, "a body cut short fails: " + cut.Error);
            report.That(!File.Exists(Data + "/big.bin") && NoPartialFiles(), "and leaves no file");

            Outcome huge = Fetch(Service.Url("/fault/hugelength/files/misc/a.bin"));
            report.Same(huge.Download.ContentLength, 5000000000L, "a length past 4 GiB is read whole");
            report.That(huge.Error is DownloadException, "and the body's early end fails: " + huge.Error);

            Outcome midway = Start(Service.Url("/fault/stallbody/files/misc/big.bin"), "", d => d.StallTimeout = 30);
            report.That(Frames.Until(() => midway.Download.Received > 0, 10), "the stalled body arrives in part");
            report.That(!NoPartialFiles(), "into a partial file");
            KyvexEngine.Object.DestroyImmediate(midway.Download.gameObject);
            Frames.Tick(3);
            report.That(NoPartialFiles() && !midway.Ended,
                        "a destroyed download drops its partial file, without callbacks");
        }

        static void Handlers(Report report)
        {
            EngineLog.Clear();
            var outcome = new Outcome();
            DownloadManager.Download(Service.Url("/files/misc/a.bin"), null,
                                     () => { throw new InvalidOperationException("done boom"); },
                                     error => outcome.ErrorCalls++);
            Frames.Until(() => EngineLog.Text().Contains("done boom"));
            Frames.Tick(2);
            report.That(EngineLog.Text().Contains(AppTexts.LogDoneFailed), "a failing completion handler is logged");
            report.Same(outcome.ErrorCalls, 0, "and the error handler is not called");

            File.WriteAllText(Data + "/a.bin", "old");
            Outcome refused = Fetch(Service.Url("/files/misc/a.bin"), "",
                                    d => d.Verify = path => { throw new InvalidDataException("not wanted"); });
            report.That(refused.Error is InvalidDataException, "a file the check refuses fails the download");
            report.Same(File.ReadAllText(Data + "/a.bin"), "old", "and does not replace the file");
            report.That(NoPartialFiles(), "nor stays as a partial file");
        }

        static void FileNames(Report report)
        {
            AppPrefs.SetDatabaseFileName("catalog-6.db");
            int before = Service.Requests().Length;
            string[] unusable = { "/files/misc/", "/files/.", "/files/..", "/files/misc\\a.bin",
                                  "/files/catalog-6.db" };
            foreach (string path in unusable)
            {
                Outcome refused = Fetch(Service.Url(path));
                report.That(refused.Error is DownloadException, "the file name of " + path + " is refused");
            }
            report.Same(Service.RequestsAfter(before).Length, 0, "before any request");
            Outcome catalog = Fetch(Service.Url("/files/catalog-6.db"), "", d => d.ReplacesDatabase = true);
            report.That(catalog.Done, "the start-up's own catalog download may replace it");
            Outcome elsewhere = Fetch(Service.Url("/files/catalog-6.db"), "66");
            report.That(elsewhere.Done, "another folder's file of that name is no catalog");
            AppPrefs.SetDatabaseFileName("");
        }

        // A short text through the engine's download; the fetcher goes once it is done.
        static void Texts(Report report)
        {
            string text = null;
            TextFetcher fetcher = TextFetcher.Instance;
            fetcher.Get(Service.Url("/files/items/11/main.bin"), fetched => text = fetched);
            report.That(Frames.Until(() => text != null), "the text arrives");
            report.That(text != null && text.StartsWith("media of item 11\n"), "the file's text: " + text);
            Frames.Tick(2);
            report.That(fetcher == null, "the fetcher's object is gone after it is done");
            report.That(TextFetcher.Instance != fetcher, "the next use makes a new one");

            // Two texts asked of one fetcher at once: each reaches its own
            // caller, and the fetcher stays until the last has arrived.
            string first = null, second = null;
            TextFetcher both = TextFetcher.Instance;
            both.Get(Service.Url("/files/items/11/main.bin"), fetched => first = fetched);
            both.Get(Service.Url("/files/items/12/main.bin"), fetched => second = fetched);
            report.That(Frames.Until(() => first != null && second != null), "both texts arrive: " +
                        (first != null) + ", " + (second != null));
            report.That(first != null && first.StartsWith("media of item 11\n") && second != null &&
                        second.StartsWith("media of item 12\n"),
                        "each caller has its own text: " + Beginning(first) + " / " + Beginning(second));
        }

        static string Beginning(string text) { return text == null ? "none" : text.Substring(0, Math.Min(17, text.Length)); }

        // A write the device's full storage refuses (the system's full
        // device, /dev/full), told from the other failures.
        static void FullDisks(Report report)
        {
            Exception full = null;
            try
            {
                using (var device = new FileStream("/dev/full", FileMode.Open, FileAccess.Write, FileShare.ReadWrite, 8192))
                {
                    device.Write(new byte[16], 0, 16);
                    device.Flush();
                }
            }
            catch (Exception e)
            {
                full = e;
            }
            report.That(full is IOException, "a write to a full device fails: " + full);
            // The system's own folder takes no new file, whoever asks.
            Exception denied = null;
            try
            {
                new FileStream("/sys/kyvex-download.part", FileMode.Create, FileAccess.ReadWrite, FileShare.Read, 8192).Dispose();
            }
            catch (Exception e)
            {
                denied = e;
            }
            report.That(denied != null, "a file cannot be made in the system's folder");
            var cases = new[]
            {
                new { Error = full, Text = AppTexts.DiskFullText, What = "a full disk asks for space" },
                new { Error = denied, Text = AppTexts.StorageRefusedText, What = "a folder that takes no file says so" },
                new { Error = (Exception)new UnauthorizedAccessException("Access to the path \"/data/1.download/\" is denied."),
                      Text = AppTexts.StorageRefusedText, What = "a folder the app may not write to says so" },
                new { Error = (Exception)new IOException("denied", unchecked((int)0x80070005)),
                      Text = AppTexts.StorageRefusedText, What = "an I/O error of a denied access says so" },
                new { Error = (Exception)new FileNotFoundException("gone"), Text = AppTexts.ErrorText,
                      What = "another I/O failure keeps the given text" },
                new { Error = (Exception)new DownloadException(AppTexts.MissingLength), Text = AppTexts.ErrorText,
                      What = "a refused download keeps the given text" },
            };
            foreach (var c in cases)
                report.Same(DiskFull.TextFor(c.Error, AppTexts.ErrorText), c.Text, c.What);
        }
    }
}
