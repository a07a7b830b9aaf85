using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Threading;
using KyvexApp;
using KyvexBarcode;
using KyvexEngine;
using KyvexTracking;
using RawImage = KyvexEngine.UI.RawImage;

namespace KyvexAppTests
{
    // The scanner over the AR camera's frames of the coded page: a
    // DataMatrix in view gives one event about every second, decoded on a
    // worker thread and raised on the main thread; a QR code gives none; a
    // code at 3 pixels a module in any corner of the view, at any right
    // angle, is read by the first capture, within a second of frames; no
    // frame waits for a decode, however long it takes; a camera that keeps
    // refusing the frame format is set up again every 0.25 s. The code handler as a table (the selected entry's code, another
    // entry's, an unknown one, one while busy, one that would change the
    // query). The camera preview keeps one texture however many frames it
    // shows.
    public static class ScanningCases
    {
        static string Sequence(string name) { return Path.Combine(PageFixture.Folder, name, "frames"); }

        public static string Run()
        {
            return Report.Of(report =>
            {
                Scanner(report);
                QrCode(report);
                Corners(report);
                NoFrameWaitsForTheDecoder(report);
                SetUpRetries(report);
                Handler(report);
                Preview(report);
                TrackingNative.KyvexTrackingSetCameraFrames(PageFixture.Frames);
            });
        }

        // Records the threads of the decodes and the symbologies they read
        // ("none" for nothing), each decode taking at least `delay` ms.
        sealed class WatchedReader : BarcodeReader
        {
            public readonly List<int> Threads = new List<int>();
            public readonly List<string> Read = new List<string>();
            public int Delay;

            public override Result Decode(byte[] rawRGB, int width, int height, BitmapFormat format)
            {
                lock (Threads)
                    Threads.Add(Thread.CurrentThread.ManagedThreadId);
                Thread.Sleep(Delay);
                Result result = base.Decode(rawRGB, width, height, format);
                lock (Threads)
                    Read.Add(result == null ? "none" : result.BarcodeFormat.ToString());
                return result;
            }

            public int Decodes { get { lock (Threads) return Threads.Count; } }
            public int Finished { get { lock (Threads) return Read.Count; } }
        }

        static VuforiaBehaviour ArCamera(string sequence)
        {
            return ArCameraOver(Sequence(sequence));
        }

        static VuforiaBehaviour ArCameraOver(string frames)
        {
            TrackingNative.KyvexTrackingSetCameraFrames(frames);
            var camera = new GameObject("ARCamera");
            camera.AddComponent<Camera>();
            return camera.AddComponent<VuforiaBehaviour>();
        }

        // Frames one at a time, each with a little real time for the decodes.
        static void Play(int frames)
        {
            for (int i = 0; i < frames; i++)
            {
                Frames.Tick(1);
                Thread.Sleep(1);
            }
        }

        static void Remove(Component component, VuforiaBehaviour ar)
        {
            KyvexEngine.Object.DestroyImmediate(component.gameObject);
            KyvexEngine.Object.DestroyImmediate(ar.gameObject);
            Frames.Tick(2);
        }

        // A scanner whose decodes are watched, and the codes it raises
        // ("<text>@<frame>") with the threads they were raised on.
        static DataMatrixScanner MakeScanner(out WatchedReader reader, out List<string> codes, out List<int> threads)
        {
            DataMatrixScanner scanner = new GameObject("Scanner").AddComponent<DataMatrixScanner>();
            reader = new WatchedReader();
            scanner.reader = reader;
            var found = new List<string>();
            var on = new List<int>();
            scanner.DataMatrixFound += code =>
            {
                found.Add(code.Text + "@" + Time.frameCount);
                on.Add(Thread.CurrentThread.ManagedThreadId);
            };
            codes = found;
            threads = on;
            return scanner;
        }

        static void Scanner(Report report)
        {
            VuforiaBehaviour ar = ArCamera("coded");
            WatchedReader reader;
            List<string> codes;
            List<int> eventThreads;
            DataMatrixScanner scanner = MakeScanner(out reader, out codes, out eventThreads);
            int main = Thread.CurrentThread.ManagedThreadId;
            Frames.Tick(30);
            report.That(scanner.setUpDone && CameraDevice.Instance.IsFrameFormatEnabled(PixelFormat.RGB888),
                        "the camera's RGB frames are switched on");
            report.Same(CameraDevice.Instance.FocusMode, (int)FocusMode.ContinuousAuto, "continuous autofocus");
            Play(270);  // 5.4 s: a decode after each second (and its decode time)
            // A second is 50 frames; a decode takes a few more, however long
            // it runs (a loaded machine, a sanitizer build).
            report.That(codes.Count >= 3 && codes.Count <= 5, "one code about every second: " + string.Join(" ", codes));
            report.That(codes.TrueForAll(c => c.StartsWith("ITEM-0003@")), "the code's text");
            for (int i = 1; i < codes.Count; i++)
            {
                int gap = int.Parse(codes[i].Split('@')[1]) - int.Parse(codes[i - 1].Split('@')[1]);
                report.That(gap >= 45 && gap <= 80, "about a second of frames between two codes: " + gap);
            }
            report.That(reader.Threads.Count >= codes.Count && !reader.Threads.Contains(main), "decodes run on workers");
            report.That(eventThreads.TrueForAll(t => t == main), "the event is raised on the main thread");
            report.That(EngineLog.Text().Contains(AppTexts.LogScanPrefix + "ITEM-0003"), "each code is logged");
            Remove(scanner, ar);
        }

        static void QrCode(Report report)
        {
            VuforiaBehaviour ar = ArCamera("qr");
            WatchedReader reader;
            List<string> codes;
            List<int> threads;
            DataMatrixScanner scanner = MakeScanner(out reader, out codes, out threads);
            Play(200);
            report.That(reader.Threads.Count >= 3, "the QR frames are decoded");
            report.Same(codes.Count, 0, "a QR code gives no event");
            Remove(scanner, ar);
        }

        const int FramesASecond = 50;  // of the case tables' frames

        // A shot of the fixture's corners/ (one camera frame, which stays the
        // latest): the scanner's first capture comes within a second of
        // frames and reads the DataMatrix; a QR code is read but not raised.
        static void CornerShot(Report report, string shot, bool dataMatrix)
        {
            VuforiaBehaviour ar = ArCameraOver(Path.Combine(PageFixture.Folder, "corners", shot));
            WatchedReader reader;
            List<string> codes;
            List<int> threads;
            DataMatrixScanner scanner = MakeScanner(out reader, out codes, out threads);
            int start = Time.frameCount, captured = -1, decoded = -1;
            Stopwatch watch = Stopwatch.StartNew();
            // Until the first decode's result has had two frames on the main thread.
            while (codes.Count == 0 && (decoded < 0 || Time.frameCount - decoded < 2) && watch.Elapsed.TotalSeconds < 20)
            {
                Frames.Tick(1);
                Thread.Sleep(1);
                // The capture is the scanner's, on the main thread; the worker
                // may start on it a few frames later on a busy machine.
                if (captured < 0 && (scanner.decoding || reader.Decodes > 0))
                    captured = Time.frameCount;
                if (decoded < 0 && reader.Finished > 0 && !scanner.decoding)
                    decoded = Time.frameCount;
            }
            report.That(captured > 0 && captured - start <= FramesASecond + 1,
                        shot + ": captured within a second of frames (" + (captured - start) + ")");
            if (dataMatrix)
            {
                report.That(codes.Count == 1 && codes[0].StartsWith("ITEM-0003@") && reader.Decodes == 1,
                            shot + ": read by the first capture: " + string.Join(" ", codes) + ", " +
                                string.Join(" ", reader.Read));
            }
            else
            {
                report.That(codes.Count == 0 && reader.Read.Count == 1 && reader.Read[0] == "QR_CODE",
                            shot + ": read as a QR code, no event: " + string.Join(" ", reader.Read));
            }
            Remove(scanner, ar);
        }

        static void Corners(Report report)
        {
            foreach (string corner in new[] { "top-left", "top-right", "bottom-right", "bottom-left" })
            {
                foreach (int degrees in new[] { 0, 90, 180, 270 })
                    CornerShot(report, corner + "-" + degrees, true);
            }
            CornerShot(report, "qr", false);
        }

        // A decode of 300 ms: the frames go on while it runs, none of them
        // held for it, and its code comes when it ends.
        static void NoFrameWaitsForTheDecoder(Report report)
        {
            const int decodeMs = 300;
            VuforiaBehaviour ar = ArCameraOver(Path.Combine(PageFixture.Folder, "corners", "top-left-0"));
            WatchedReader reader;
            List<string> codes;
            List<int> threads;
            DataMatrixScanner scanner = MakeScanner(out reader, out codes, out threads);
            reader.Delay = decodeMs;
            for (int i = 0; i < 2 * FramesASecond && !scanner.decoding; i++)
                Frames.Tick(1);
            int during = 0;
            double longest = 0;
            Stopwatch watch = Stopwatch.StartNew();
            while (scanner.decoding && watch.Elapsed.TotalSeconds < 20)
            {
                Stopwatch frame = Stopwatch.StartNew();
                Frames.Tick(1);
                longest = Math.Max(longest, frame.Elapsed.TotalMilliseconds);
                during++;
                Thread.Sleep(1);
            }
            Frames.Tick(2);
            report.That(during >= 10, "frames run during the decode: " + during);
            report.That(longest < decodeMs / 2, "no frame waits for it: the longest took " + longest + " ms");
            report.Same(codes.Count, 1, "its code comes when it ends");
            Remove(scanner, ar);
        }

        // A camera that never takes the frame format, and gives no image.
        sealed class RefusingCamera : DeviceCamera
        {
            public int Attempts;
            public override bool Exists { get { return true; } }
            public override bool SetFrameFormat(bool enabled)
            {
                if (enabled)
                    Attempts++;
                return false;
            }
            public override void SetFocusMode(FocusMode mode) {}
            public override KyvexTracking.Image GetImage() { return null; }
        }

        static void SetUpRetries(Report report)
        {
            VuforiaBehaviour ar = ArCamera("coded");
            DataMatrixScanner scanner = new GameObject("Scanner").AddComponent<DataMatrixScanner>();
            var camera = new RefusingCamera();
            scanner.deviceCamera = camera;
            Frames.Tick(1);
            Frames.Tick(100);  // 2 s
            report.That(camera.Attempts >= 7 && camera.Attempts <= 8,
                        "a refused format is asked for again every 0.25 s: " + camera.Attempts + " in 2 s");
            Remove(scanner, ar);
        }

        static void InstallCatalog()
        {
            string name = "catalog-6.db";
            File.Copy(Service.File(name), AppPrefs.DataFilePath(name), true);
            AppPrefs.SetDatabaseFileName(name);
            AppPrefs.SetSelectedEntry(1);
        }

        struct Row
        {
            public string What, Code;
            public string Outcome;  // "open", "switch", "not found"
            public int Selected;    // the selected entry's id as the code comes (0: none yet, the default)
        }

        static void Handler(Report report)
        {
            InstallCatalog();
            AppController controller = AppController.Instance;
            var scanning = new GameObject("Scanning");
            scanning.AddComponent<DataMatrixScanner>();
            BarcodeContentHandler handler = scanning.AddComponent<BarcodeContentHandler>();
            Frames.Tick(1);
            report.That(BarcodeContentHandler.Instance == handler && handler.Scanner != null, "the handler and its scanner");
            var rows = new[]
            {
                new Row { What = "a code of the selected entry", Code = "ITEM-0002", Outcome = "open", Selected = 1 },
                new Row { What = "a code while no entry is selected yet", Code = "ITEM-0002", Outcome = "open" },
                new Row { What = "an unknown code", Code = "ITEM-9999", Outcome = "not found", Selected = 1 },
                new Row { What = "a code that would change the query", Code = "x' OR '1'='1", Outcome = "not found", Selected = 1 },
                // Last: switching loads the content list, which ends the scene's objects.
                new Row { What = "a code of another entry", Code = "ITEM-0101", Outcome = "switch", Selected = 1 },
            };
            foreach (Row row in rows)
            {
                controller.Dialog.Hide();
                controller.Popup.Hide();
                EngineLog.Clear();
                handler.Ready = true;
                AppPrefs.SetSelectedEntry(row.Selected);
                handler.OnDataMatrix(new DataMatrix(row.Code));
                report.That(!handler.Ready || row.Outcome == "not found", row.What + ": the handler is busy");
                if (row.Selected == 0)
                    report.Same(AppPrefs.GetSelectedEntry(), 1, row.What + ": the code's entry becomes the selected one");
                if (row.Outcome == "open")
                {
                    report.Same(handler.LastCode != null ? handler.LastCode.Text : null, row.Code, row.What + ": LastCode");
                    report.That(EngineLog.Text().Contains("Handheld: the device vibrates"), row.What + ": vibrates");
                    report.Same(KyvexEngine.Object.FindObjectsOfType<OneShotSound>().Length, 1, row.What + ": the scan sound");
                    report.Same(controller.Dialog.Title, AppTexts.DownloadTitle, row.What + ": opens (its files are missing)");
                    controller.Dialog.Hide();
                    handler.OnDataMatrix(new DataMatrix("ITEM-0101"));
                    report.That(!controller.Dialog.Visible && !EngineLog.Text().Contains(AppTexts.LogOtherEntry),
                                row.What + ": a second code while busy is ignored");
                    Frames.Tick(2);
                    report.Same(KyvexEngine.Object.FindObjectsOfType<OneShotSound>().Length, 0,
                                row.What + ": the sound without a clip goes");
                }
                else if (row.Outcome == "switch")
                {
                    report.Same(controller.Dialog.Title, AppTexts.OtherEntryTitle, row.What + ": the switch dialog");
                    report.Same(controller.Dialog.SecondCaption.text, AppTexts.OtherEntrySwitchCaption, row.What + ": its caption");
                    report.That(!EngineLog.Text().Contains("vibrates"), row.What + ": not accepted");
                    controller.Dialog.ClickFirst();
                    report.That(handler.Ready && !controller.Dialog.Visible, row.What + ": staying makes it ready");
                    handler.OnDataMatrix(new DataMatrix(row.Code));
                    controller.Dialog.ClickSecond();
                    report.Same(AppPrefs.GetSelectedEntry(), 2, row.What + ": switching stores the entry");
                    report.That(EngineLog.Text().Contains(AppTexts.LogGoing + AppTexts.SceneContentList),
                                row.What + ": and loads the content list");
                    report.That(!controller.Dialog.Visible && !EngineLog.Text().Contains(AppTexts.LogOfferDownload),
                                row.What + ": the item is not opened");
                    AppPrefs.SetSelectedEntry(1);
                }
                else
                {
                    report.That(controller.Popup.Visible && controller.Popup.Title == AppTexts.NotFoundTitle &&
                                controller.Popup.Message == AppTexts.NotFoundText, row.What + ": the not-found popup");
                    report.That(handler.Ready, row.What + ": ready again");
                    Frames.Tick(140);
                    report.That(controller.Popup.Visible, row.What + ": shown 2.8 s");
                    Frames.Tick(20);
                    report.That(!controller.Popup.Visible, row.What + ": gone after 3 s");
                }
            }
            KyvexEngine.Object.DestroyImmediate(scanning);
            report.That(BarcodeContentHandler.Instance == null, "the handler goes with its object");
            report.That(Frames.Until(() => Application.loadedLevelName == AppTexts.SceneContentList),
                        "the content list loads");
        }

        static void Preview(Report report)
        {
            VuforiaBehaviour ar = ArCamera("coded");
            var previewObject = new GameObject("Preview");
            previewObject.AddComponent<RawImage>();
            CameraImagePreview preview = previewObject.AddComponent<CameraImagePreview>();
            Frames.Tick(30);
            report.That(preview.Tracker == ar && preview.Configured && preview.FormatSet, "the preview sets the camera up");
            int textures = KyvexEngine.Object.FindObjectsOfType<Texture2D>().Length;
            Frames.Tick(300);
            report.Same(KyvexEngine.Object.FindObjectsOfType<Texture2D>().Length, textures,
                        "300 frames later, as many textures");
            report.That(preview.Texture != null && preview.Texture.width == 320 && preview.Texture.height == 240,
                        "one texture of the frame's size");
            report.That(previewObject.GetComponent<RawImage>().texture == preview.Texture, "the raw image shows it");
            Remove(preview, ar);
        }
    }
}
