using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using KyvexApp;
using KyvexEngine;

namespace KyvexAppTests
{
    // CurrentContent.Open over the item's kind and the state of its files
    // (a table), the downloads that Download and Update start (the files in
    // order into <data>/<Id>/, then the item opens; an update keeps the
    // item's files until the new ones are all there and checked, a table of
    // its outcomes), the download popup's text, and the roads that must not
    // end in a dead end: a download whose
    // main file is still not the catalog's, a failed download, an offline
    // web page and a failed bundle each show their popup and give the scan
    // handler back its ready state.
    public static class OpeningCases
    {
        const string Media = "/files/items/11/main.bin";  // the service's file whose MD5 is item 11's
        const string Xml = "/files/misc/a.bin";
        const string Dat = "/files/misc/big.bin";
        static int s_NextId = 500;
        static bool s_SceneMissing;

        enum Files { None, Main, All, MainOnly, WrongMain }

        static string Digest(string path) { return AppPrefs.FileMd5(path).ToLowerInvariant(); }

        static ContentItem Item(string type, string checksum, bool dataSet, string media = Media)
        {
            int id = s_NextId++;
            return new ContentItem
            {
                Id = id, EntryId = 1, TypeText = type, Title = "Case " + id, MediaUrl = Service.Url(media),
                DataSetDescriptionUrl = dataSet ? Service.Url(Xml) : "", DataSetDataUrl = dataSet ? Service.Url(Dat) : "",
                Checksum = checksum, Size = 1088,
            };
        }

        static void Put(string path, byte[] bytes)
        {
            Directory.CreateDirectory(Path.GetDirectoryName(path));
            File.WriteAllBytes(path, bytes);
        }

        static void Lay(ContentItem item, Files files, string source)
        {
            if (files == Files.None)
                return;
            byte[] main = File.ReadAllBytes(source);
            if (files == Files.WrongMain)
                main[3] ^= 1;
            Put(AppPrefs.MediaPath(item), main);
            if (files == Files.All || files == Files.WrongMain)
            {
                Put(AppPrefs.DataSetDescriptionPath(item), new byte[] { 1 });
                Put(AppPrefs.DataSetDataPath(item), new byte[] { 2 });
            }
        }

        static void Reset(AppController controller)
        {
            controller.Dialog.Hide();
            controller.Popup.Hide();
            BundleManager.Instance.Unload();
            EngineLog.Clear();
        }

        static bool Logged(string text) { return EngineLog.Text().Contains(text); }

        static BarcodeContentHandler Handler()
        {
            var scanning = new GameObject("Scanning");
            scanning.AddComponent<DataMatrixScanner>();
            BarcodeContentHandler handler = scanning.AddComponent<BarcodeContentHandler>();
            Frames.Tick(1);
            return handler;
        }

        public static string Run()
        {
            return Report.Of(report =>
            {
                AppController controller = AppController.Instance;
                var events = new List<string>();
                AppAnalytics.Sink = (name, parameters) =>
                {
                    events.Add(name);
                    return 0;
                };
                BarcodeContentHandler handler = Handler();
                // The page scenes are not in the tables' build: a scene starts
                // loading unless a row says it cannot be found.
                SceneNavigator.StartLoading = scene => !s_SceneMissing;
                try
                {
                    OpenTable(report, controller, events, handler);
                    Downloads(report, controller, handler);
                }
                finally
                {
                    SceneNavigator.StartLoading = scene => Application.LoadLevelAsync(scene) != null;
                }
                report.Same(CurrentContent.ProgressText(new ContentItem { Size = 3 * 1048576 }, 50),
                            "Downloading: 1 MB / 3 MB", "the download popup's text");
                report.Same(CurrentContent.ProgressText(new ContentItem { Size = 1088 }, 100),
                            "Downloading: 1 KB / 1 KB", "the download popup's text at the end");
            });
        }

        struct Row
        {
            public string What, Type, Checksum;
            public bool DataSet, Online, SceneMissing;
            public Files Files;
            public string Source;   // the file laid as the main file (the service's by default)
            public string Outcome;  // "scene <name>", "dialog <title>", "popup <text>"
        }

        static void OpenTable(Report report, AppController controller, List<string> events, BarcodeContentHandler handler)
        {
            string served = Service.File("items/11/main.bin");
            string bundle = Path.Combine(Environment.GetEnvironmentVariable("KYVEX_APP_TEST_BUNDLES"), "first.kyvex3d");
            string good = Digest(served), bundleDigest = Digest(bundle);
            var rows = new[]
            {
                new Row { What = "a web page online", Type = "web", Online = true, Outcome = "scene WebPage" },
                new Row { What = "a web page offline", Type = "web", Online = false, Outcome = "popup " + AppTexts.NoNetworkText },
                new Row { What = "a tracked page, all files, its digest", Type = "page-audio", Checksum = good, DataSet = true,
                          Files = Files.All, Outcome = "scene TrackedPage" },
                new Row { What = "a video page, all files", Type = "page-video", Checksum = good, DataSet = true,
                          Files = Files.All, Outcome = "scene VideoPage" },
                new Row { What = "a bundle", Type = "bundle", Checksum = bundleDigest, Files = Files.MainOnly, Source = bundle,
                          Outcome = "scene BundleScene" },
                new Row { What = "an unknown type text opens as a bundle", Type = "hologram", Checksum = bundleDigest,
                          Files = Files.MainOnly, Source = bundle, Outcome = "scene BundleScene" },
                new Row { What = "no data-set URLs: the main file alone", Type = "page-audio", Checksum = good,
                          Files = Files.MainOnly, Outcome = "scene TrackedPage" },
                new Row { What = "an empty checksum is not checked", Type = "page-audio", Checksum = "", Files = Files.MainOnly,
                          Outcome = "scene TrackedPage" },
                new Row { What = "an upper-case digest of the catalog is not the file's", Type = "page-audio",
                          Checksum = good.ToUpperInvariant(), Files = Files.MainOnly, Outcome = "dialog " + AppTexts.UpdateTitle },
                new Row { What = "a digest mismatch", Type = "page-audio", Checksum = good, DataSet = true, Files = Files.WrongMain,
                          Outcome = "dialog " + AppTexts.UpdateTitle },
                new Row { What = "missing files", Type = "page-audio", Checksum = good, DataSet = true, Files = Files.None,
                          Outcome = "dialog " + AppTexts.DownloadTitle },
                new Row { What = "the main file without the data set", Type = "page-video", Checksum = good, DataSet = true,
                          Files = Files.MainOnly, Outcome = "dialog " + AppTexts.DownloadTitle },
                new Row { What = "a bundle that does not load", Type = "bundle", Checksum = good, Files = Files.MainOnly,
                          Outcome = "popup " + AppTexts.BundleFailedText },
                new Row { What = "a page whose scene cannot be loaded", Type = "page-video", Checksum = good, DataSet = true,
                          Files = Files.All, SceneMissing = true, Outcome = "popup " + AppTexts.BundleFailedText },
                new Row { What = "a bundle without the scene", Type = "bundle", Checksum = bundleDigest,
                          Files = Files.MainOnly, Source = bundle, SceneMissing = true,
                          Outcome = "popup " + AppTexts.BundleFailedText },
            };
            foreach (Row row in rows)
            {
                Reset(controller);
                events.Clear();
                handler.Ready = false;
                bool online = row.Online;
                CurrentContent.NetworkProbe = () => online;
                s_SceneMissing = row.SceneMissing;
                ContentItem item = Item(row.Type, row.Checksum, row.DataSet);
                Lay(item, row.Files, row.Source ?? served);
                CurrentContent.Open(item);
                string kind = row.Outcome.Split(' ')[0], value = row.Outcome.Substring(kind.Length + 1);
                if (row.Type == "web")
                    report.That(CurrentContent.Instance.Item == item, row.What + ": Item is set at once");
                if (kind == "scene")
                {
                    report.That(Frames.Until(() => Logged(AppTexts.LogGoing + value), 10), row.What + ": goes to " + value);
                    report.That(CurrentContent.Instance.Item == item, row.What + ": Item is set");
                    if (row.Type != "web")
                        report.That(controller.Popup.Visible && controller.Popup.Message == AppTexts.LoadingText,
                                    row.What + ": the loading popup shows");
                    if (value == AppTexts.SceneBundle)
                        report.Same(string.Join(",", events.Where(e => e != "Bundle")), item.Title,
                                    row.What + ": the item's event");
                    report.That(!handler.Ready, row.What + ": the scan handler waits for the scene");
                }
                else if (kind == "dialog")
                {
                    report.That(controller.Dialog.Visible && controller.Dialog.Title == value, row.What + ": the dialog");
                    report.That(!Logged(AppTexts.LogGoing), row.What + ": no scene loads");
                    controller.Dialog.ClickFirst();
                    report.That(!controller.Dialog.Visible && handler.Ready, row.What + ": cancel hides it, the handler is ready");
                }
                else
                {
                    report.That(Frames.Until(() => controller.Popup.Visible && controller.Popup.Message == value, 10),
                                row.What + ": the popup");
                    report.Same(controller.Popup.Title, AppTexts.ErrorTitle, row.What + ": its title");
                    // Offline, a web page's code may ask again at once (the same
                    // message); a failed opening's error is read before the next code.
                    bool web = row.Type == "web";
                    report.That(handler.Ready == web, row.What + (web ? ": the scan handler is ready again"
                                                                      : ": no code is taken while its error is up"));
                    float seconds = web ? 5 : 3;
                    Frames.Tick((int)(seconds * 50) - 10);
                    report.That(controller.Popup.Visible, row.What + ": still shown before its time");
                    Frames.Tick(20);
                    report.That(!controller.Popup.Visible, row.What + ": hidden after " + seconds + " s");
                    report.That(handler.Ready, row.What + ": the scan handler is ready once it is hidden");
                }
            }
            BundleManager.Instance.Unload();
            CurrentContent.NetworkProbe = StartupSync.Probe;
            s_SceneMissing = false;
        }

        // The files the service was asked for since `skip`, by path.
        static string Fetched(int skip)
        {
            return string.Join(" ", Service.RequestsAfter(skip).Select(line => line.Substring(line.IndexOf("/files/"))));
        }

        struct UpdateRow
        {
            public string What;
            public string Checksum;            // the catalog's digest of the main file (the service's when null)
            public string Media, Dat;          // where the main file and the data-set data come from (the usual when null)
            public string Outcome;             // the popup's text after a failure; null: the item opens
        }

        // An update of an item whose main file is not the catalog's (and a
        // stray file beside it): the item's files stay as they are while the
        // new ones come and whenever they fail, and are replaced together
        // once they all are there and the main file is the catalog's.
        static void Updates(Report report, AppController controller, BarcodeContentHandler handler, string served,
                            string good)
        {
            var rows = new[]
            {
                new UpdateRow { What = "an update" },
                new UpdateRow { What = "a cut transfer of the main file", Media = "/fault/truncate" + Media,
                                Outcome = AppTexts.UpdateFailedText },
                new UpdateRow { What = "a cut transfer of the data set", Dat = "/fault/truncate" + Dat,
                                Outcome = AppTexts.UpdateFailedText },
                new UpdateRow { What = "a new main file that is not the catalog's", Checksum = new string('1', 32),
                                Outcome = AppTexts.DamagedDownloadText },
            };
            foreach (UpdateRow row in rows)
            {
                Reset(controller);
                handler.Ready = false;
                ContentItem item = Item("page-audio", row.Checksum ?? good, true, row.Media ?? Media);
                if (row.Dat != null)
                    item.DataSetDataUrl = Service.Url(row.Dat);
                Lay(item, Files.WrongMain, served);
                string folder = AppPrefs.ItemFolder(item);
                File.WriteAllText(Path.Combine(folder, "stray.txt"), "old");
                string before = FolderDigests(folder);
                CurrentContent.Open(item);
                report.That(controller.Dialog.Visible && controller.Dialog.Title == AppTexts.UpdateTitle,
                            row.What + ": the update is offered");
                int skip = Service.Requests().Length;
                controller.Dialog.ClickSecond();
                report.Same(FolderDigests(folder), before, row.What + ": the item's files stay while the new ones come");
                if (row.Outcome == null)
                {
                    report.That(Frames.Until(() => Logged(AppTexts.LogGoing + AppTexts.SceneA)), row.What + ": the item opens");
                    report.Same(Fetched(skip), Media + " " + Xml + " " + Dat, row.What + ": all its files again");
                    report.Same(Digest(AppPrefs.MediaPath(item)), good, row.What + ": the new main file is in place");
                    report.That(!File.Exists(Path.Combine(folder, "stray.txt")), row.What + ": the old folder went with it");
                }
                else
                {
                    report.That(Frames.Until(() => controller.Popup.Visible && controller.Popup.Message == row.Outcome),
                                row.What + ": the popup says so");
                    report.Same(FolderDigests(folder), before, row.What + ": the item's files are as they were");
                    report.That(!handler.Ready && !Logged(AppTexts.LogGoing),
                                row.What + ": nothing opens, no code is taken while the error is up");
                    Frames.Tick(160);
                    report.That(handler.Ready, row.What + ": the handler is ready once the error is gone");
                }
                string[] beside = Directory.GetDirectories(AppPrefs.DataFolder)
                                           .Where(d => Path.GetFileName(d).StartsWith(item.Id + ".", StringComparison.Ordinal))
                                           .ToArray();
                report.That(beside.Length == 0, row.What + ": nothing left beside the item's folder: " + string.Join(" ", beside));
            }
        }

        // Each file of the folder with its digest, by name.
        static string FolderDigests(string folder)
        {
            return string.Join(" ", Directory.GetFiles(folder).OrderBy(p => p, StringComparer.Ordinal)
                                             .Select(p => Path.GetFileName(p) + "=" + Digest(p)));
        }

        static void Downloads(Report report, AppController controller, BarcodeContentHandler handler)
        {
            string served = Service.File("items/11/main.bin");
            string good = Digest(served);

            // Download: the three files in order, then the item opens.
            Reset(controller);
            ContentItem item = Item("page-audio", good, true);
            CurrentContent.Open(item);
            int skip = Service.Requests().Length;
            controller.Dialog.ClickSecond();
            report.That(!controller.Dialog.Visible && controller.Popup.Visible &&
                        controller.Popup.Title == AppTexts.DownloadTitle, "Download: the download popup");
            report.That(Frames.Until(() => Logged(AppTexts.LogGoing + AppTexts.SceneA)), "Download: then the item opens");
            report.Same(Fetched(skip), Media + " " + Xml + " " + Dat, "Download: the files, in order");
            report.Same(Digest(AppPrefs.MediaPath(item)), good, "Download: the main file in <data>/<Id>/");
            report.That(File.Exists(AppPrefs.DataSetDataPath(item)), "Download: the data set beside it");

            Updates(report, controller, handler, served, good);

            // A download whose main file is still not the catalog's: the
            // error popup, never the update dialog again.
            Reset(controller);
            handler.Ready = false;
            item = Item("page-audio", new string('0', 32), false);
            CurrentContent.Open(item);
            controller.Dialog.ClickSecond();
            report.That(Frames.Until(() => controller.Popup.Message == AppTexts.DamagedDownloadText),
                        "a damaged download: the error popup");
            report.That(!controller.Dialog.Visible && !Logged(AppTexts.LogOfferUpdate), "a damaged download: no update dialog");
            report.That(!handler.Ready, "a damaged download: no code is taken while its error is up");
            Frames.Tick(160);
            report.That(handler.Ready, "a damaged download: the scan handler is ready again once the error is gone");

            // A failed download: the error popup for 3 s.
            Reset(controller);
            handler.Ready = false;
            item = Item("page-audio", good, false, "/files/items/missing.bin");
            CurrentContent.Open(item);
            controller.Dialog.ClickSecond();
            report.That(Frames.Until(() => controller.Popup.Message == AppTexts.ErrorText), "a failed download: the error popup");
            report.Same(controller.Popup.Title, AppTexts.ErrorTitle, "a failed download: its title");
            report.That(!handler.Ready, "a failed download: no code is taken while its error is up");
            Frames.Tick(160);
            report.That(!controller.Popup.Visible, "a failed download: the popup goes after 3 s");
            report.That(handler.Ready, "a failed download: the scan handler is ready again once the error is gone");
        }
    }
}
