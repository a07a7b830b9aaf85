using System.Collections.Generic;
using System.IO;
using System.Linq;
using KyvexApp;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexAppTests
{
    // The catalog and content screens over the service's version 6
    // catalog (entries 2, 1, 3; entry 1 with four items, entry 2 with one
    // web page, entry 3 with none), with prefabs made here (kept under an
    // inactive holder, as a scene keeps them): the geometry of the catalog
    // strip, the content strip and the grid, including their empty and
    // single-tile edges; the item panels' groups and size texts by the
    // state of their files, their download (with progress), failed
    // download and delete; the content tile's tap; and last (it leaves the
    // scene) the catalog tile's tap.
    public static class ScreenCases
    {
        static int s_NextId = 700;

        public static string Run()
        {
            return Report.Of(report =>
            {
                File.Copy(Service.File("catalog-6.db"), AppPrefs.DataFilePath("catalog-6.db"), true);
                AppPrefs.SetDatabaseFileName("catalog-6.db");
                var events = new List<string>();
                AppAnalytics.Sink = (name, parameters) =>
                {
                    events.Add(name);
                    return 0;
                };
                Fitting(report);
                ContentStrip(report);
                Grid(report);
                Panels(report);
                CatalogStrip(report, events);
            });
        }

        static GameObject s_Prefabs;

        // A template object under the inactive holder: its behaviours do not run.
        static GameObject Prefab(string name, float width, float height)
        {
            if (s_Prefabs == null)
            {
                s_Prefabs = new GameObject("Prefabs");
                s_Prefabs.SetActive(false);
            }
            GameObject prefab = Rect(name, width, height);
            prefab.transform.SetParent(s_Prefabs.transform, false);
            return prefab;
        }

        static GameObject Rect(string name, float width, float height, GameObject parent = null)
        {
            GameObject made = new GameObject(name, typeof(RectTransform));
            RectTransform rect = (RectTransform)made.transform;
            if (parent != null)
                rect.SetParent(parent.transform, false);
            rect.anchorMin = rect.anchorMax = rect.pivot = new Vector2(0, 1);
            rect.sizeDelta = new Vector2(width, height);
            return made;
        }

        static Text Label(GameObject parent, string name)
        {
            GameObject holder = Rect(name, 100, 20, parent);
            holder.AddComponent<CanvasRenderer>();
            return holder.AddComponent<Text>();
        }

        static string Positions(GameObject content)
        {
            var places = new List<string>();
            foreach (Transform child in content.transform)
            {
                RectTransform rect = (RectTransform)child;
                places.Add(rect.anchoredPosition.x + "," + rect.anchoredPosition.y + "x" + rect.localScale.x);
            }
            return string.Join(" ", places);
        }

        static float Width(GameObject content) { return ((RectTransform)content.transform).sizeDelta.x; }
        static float Height(GameObject content) { return ((RectTransform)content.transform).sizeDelta.y; }

        // Catalog texts on labels too small for them: shortened after a whole
        // word with an ellipsis, laid out as the label lays them out; and
        // 3D titles in lines.
        static void Fitting(Report report)
        {
            var canvas = new GameObject("FittingCanvas", typeof(RectTransform));
            canvas.AddComponent<Canvas>();
            Text label = OverlayUI.Label(Rect("Fitting", 120, 36, canvas), 16);
            label.resizeTextForBestFit = true;
            label.resizeTextMinSize = 10;
            label.resizeTextMaxSize = 16;
            string longTitle = "Herbarium \u2014 Wildflowers of the Alps and Their Healing Uses, Second Edition";
            // Japanese, which the label's font lacks, is measured in the faces that draw it.
            string longJapanese = "日本の味と味噌汁の作り方、季節の食材で楽しむ毎日の家庭料理と保存食の基本、そして地方ごとに受け継がれてきた伝統の味";
            foreach (string text in new[] { "Atlas", "Gentians of the high meadows", longTitle,
                                            "Pneumonoultramicroscopicsilicovolcanoconiosis-and-more-of-it",
                                            "日本の味", longJapanese })
            {
                FittedText.Show(label, text);
                string shown = label.text;
                bool whole = shown == text;
                string kept = whole ? text : shown.Substring(0, shown.Length - FittedText.Ellipsis.Length);
                report.That(FittedText.Fits(label, shown), "'" + text + "' fits its label as '" + shown + "'");
                report.That(whole == FittedText.Fits(label, text) && text.StartsWith(kept) && kept.Length > 0,
                            "'" + text + "' is shown whole exactly when it fits, else cut: '" + shown + "'");
                if (text == longJapanese)
                    report.That(!whole, "'" + text + "' is cut after the last character that fits: '" + shown + "'");
                if (!whole && text.IndexOf(' ') > 0)
                    report.That(text.Length > kept.Length && text[kept.Length] == ' ' || text[kept.Length] == ',',
                                "'" + text + "' is cut after a whole word: '" + shown + "'");
            }
            WholeWords(report, label);
            Object.DestroyImmediate(canvas);

            var rows = new[]
            {
                new[] { "Short title", "Short title" },
                new[] { "Gentians of the high meadows", "Gentians of the\nhigh meadows" },
                new[] { "Gentians of the high meadows, listen to the guide", "Gentians of the\nhigh meadows\u2026" },
                new[] { "Supercalifragilistic day", "Supercalifragil\u2026\nday" },
                new[] { "", "" },
            };
            foreach (string[] row in rows)
                report.Same(FittedText.Wrap(row[0], 16, 2), row[1], "3D title '" + row[0] + "' in lines of 16, 2 at most");
        }

        // A word too wide for the label's line at its largest size is shown
        // smaller, whole on its line, rather than broken inside itself; the
        // label grows back for a text whose words fit, and a word too wide
        // at any size is left to break.
        static void WholeWords(Report report, Text label)
        {
            foreach (string text in new[] { "NACHTLICHTER", "Fahrradwerkstatt Nord", "Atlas of Gentians", "日本の味" })
            {
                FittedText.Show(label, text);
                var generator = new TextGenerator();
                generator.Populate(label.text, label.GetGenerationSettings(label.rectTransform.rect.size));
                var starts = generator.lines.Select(line => line.startCharIdx).ToList();
                report.That(starts.All(start => start == 0 || label.text[start - 1] == ' '),
                            "'" + text + "' is laid out in whole words: lines start at " + string.Join(",", starts.Select(
                                start => start.ToString()).ToArray()) + " of '" + label.text + "'");
            }
            report.Same(label.resizeTextMaxSize, 16, "the label's largest size is back for a text whose words fit");
        }

        static CatalogListView CatalogList(out GameObject content, out GameObject overlay)
        {
            GameObject tile = Prefab("CatalogTilePrefab", 100, 100);
            tile.AddComponent<CanvasRenderer>();
            tile.AddComponent<RawImage>();
            tile.AddComponent<CatalogTile>();
            tile.AddComponent<Button>();
            content = Rect("CatalogContent", 50, 200);
            overlay = new GameObject("Overlay");
            overlay.SetActive(false);
            GameObject view = new GameObject(AppTexts.CatalogListObjectName);
            CatalogListView list = view.AddComponent<CatalogListView>();
            list.TilePrefab = tile;
            list.Content = content;
            list.Overlay = overlay;
            return list;
        }

        static void CatalogStrip(Report report, List<string> events)
        {
            foreach (CatalogEntry entry in ContentDatabase.Instance.AllEntries())
            {
                Directory.CreateDirectory(AppPrefs.DataFilePath(AppPrefs.ThumbnailFolder(entry)));
                File.Copy(Service.File("thumbs/entry-" + entry.Id + ".png"), AppPrefs.ThumbnailPath(entry), true);
            }
            GameObject content, overlay;
            CatalogListView list = CatalogList(out content, out overlay);
            Frames.Tick(2);
            report.Same(Positions(content), "0,0x2 220,0x2 440,0x2", "three tiles scaled to the content's height, 20 apart");
            report.Same(Width(content), 640f, "the content spans the tiles and the gaps between them");
            CatalogTile[] tiles = content.GetComponentsInChildren<CatalogTile>();
            report.Same(string.Join(",", tiles.Select(t => t.Entry.Name)), "Botanica,Atlas,Cosmos", "one tile an entry, in table order");
            report.That(Frames.Until(() => tiles.All(t => t.GetComponent<RawImage>().texture != null), 10),
                        "each tile shows its thumbnail");
            Texture thumbnail = tiles[1].GetComponent<RawImage>().texture;
            report.That(thumbnail.width == 2 && thumbnail.height == 2, "the thumbnail is the downloaded 2 x 2 image");
            report.Same(CatalogListView.ThumbnailUrl(tiles[0].Entry), "file://" + AppPrefs.DataFolder + "/thumbnails/2/entry-2.png",
                        "the thumbnail's local URL: its file in a folder of its entry's own");
            report.Same(CatalogListView.TileScale(200, 0.5f), 1f, "a tile less than a unit high keeps its size");

            list.Rebuild("Atlas");
            report.Same(Positions(content), "0,0x2", "a key keeps the matching entries");
            report.Same(Width(content), 200f, "one tile: the content is exactly its width");
            list.Rebuild("zzz");
            report.Same(content.transform.childCount, 0, "no match builds no tiles");
            report.Same(Width(content), 200f, "and leaves the content's size as it was");
            list.Rebuild("");
            tiles = content.GetComponentsInChildren<CatalogTile>();

            EngineLog.Clear();
            AppController controller = AppController.Instance;
            tiles[1].GetComponent<Button>().onClick.Invoke();
            report.That(overlay.activeSelf, "a tap shows the home screen's overlay");
            report.That(controller.Popup.Visible && controller.Popup.Message == AppTexts.OpeningEntryText,
                        "and the opening popup");
            report.Same(AppPrefs.GetSelectedEntry(), 1, "the tapped entry is stored");
            report.Same(events.LastOrDefault(), "Atlas", "its analytics event is named after it");
            Frames.Tick(20);
            report.That(!EngineLog.Text().Contains(AppTexts.LogGoing + AppTexts.SceneContentList), "nothing loads in 0.4 s");
            report.That(Frames.Until(() => Application.loadedLevelName == AppTexts.SceneContentList),
                        "the content list loads after half a second");
            report.That(EngineLog.Text().Contains(AppTexts.LogGoing + AppTexts.SceneContentList), "through the navigator");
        }

        static void ContentStrip(Report report)
        {
            GameObject tile = Prefab("ContentTilePrefab", 100, 100);
            ContentTile contentTile = tile.AddComponent<ContentTile>();
            contentTile.NumberText = Label(tile, "Number");
            tile.AddComponent<Button>();
            foreach (int entry in new[] { 1, 2, 3 })
            {
                AppPrefs.SetSelectedEntry(entry);
                GameObject content = Rect("ContentStrip " + entry, 50, 100);
                ContentListView list = new GameObject("ContentList " + entry).AddComponent<ContentListView>();
                list.TilePrefab = tile;
                list.Content = content;
                Frames.Tick(1);
                string expected = entry == 1 ? "0,0x1 120,0x1 240,0x1 360,0x1" : entry == 2 ? "0,0x1" : "";
                report.Same(Positions(content), expected, "content tiles of entry " + entry);
                report.Same(Width(content), entry == 1 ? 480f : entry == 2 ? 120f : 50f,
                            "entry " + entry + "'s strip: one spacing after each tile, unchanged without tiles");
                if (entry == 1)
                {
                    ContentTile[] tiles = content.GetComponentsInChildren<ContentTile>();
                    report.Same(string.Join(",", tiles.Select(t => t.NumberText.text)), "1,2,3,4", "the tiles' numbers");
                    AppController controller = AppController.Instance;
                    controller.Dialog.Hide();
                    tiles[1].GetComponent<Button>().onClick.Invoke();
                    report.That(controller.Dialog.Visible && controller.Dialog.Title == AppTexts.DownloadTitle,
                                "a tapped tile opens its item (not on the device: the download dialog)");
                    controller.Dialog.Hide();
                }
            }
            EngineLog.Clear();
            new GameObject("Unset tile").AddComponent<ContentTile>().Set(new ContentItem { Number = 5 });
            report.That(EngineLog.Text().Contains(AppTexts.LogTileUnset), "a tile without its label logs");
        }

        static GameObject PanelPrefab()
        {
            GameObject panel = Prefab("PanelPrefab", 300, 80);
            ContentItemPanel itemPanel = panel.AddComponent<ContentItemPanel>();
            itemPanel.NumberText = Label(panel, "Number");
            itemPanel.TitleText = Label(panel, "Title");
            itemPanel.SizeLabel = Label(panel, "Size");
            itemPanel.NotDownloadedGroup = Rect("NotDownloaded", 10, 10, panel);
            itemPanel.DownloadingGroup = Rect("Downloading", 10, 10, panel);
            itemPanel.UpdateGroup = Rect("Update", 10, 10, panel);
            itemPanel.DownloadedGroup = Rect("Downloaded", 10, 10, panel);
            itemPanel.DownloadButtons = new[] { itemPanel.NotDownloadedGroup.AddComponent<Button>() };
            itemPanel.DeleteButtons = new[] { itemPanel.DownloadedGroup.AddComponent<Button>() };
            return panel;
        }

        static void Grid(Report report)
        {
            GameObject header = Prefab("HeaderPrefab", 300, 50);
            Label(header, "Name").gameObject.AddComponent<CatalogTitleLabel>();
            Label(header, AppTexts.ListHintName).text = AppTexts.ContentListHint;
            GameObject panel = PanelPrefab();
            foreach (int entry in new[] { 1, 3 })
            {
                AppPrefs.SetSelectedEntry(entry);
                GameObject content = Rect("Grid " + entry, 300, 10);
                ContentGridView grid = new GameObject("GridView " + entry).AddComponent<ContentGridView>();
                grid.HeaderPrefab = header;
                grid.PanelPrefab = panel;
                grid.Content = content;
                Frames.Tick(2);
                report.Same(Positions(content), entry == 1 ? "0,0x1 0,-70x1 0,-170x1 0,-270x1 0,-370x1" : "0,0x1",
                            "entry " + entry + ": the header, then one panel an item, top to bottom");
                report.Same(Height(content), entry == 1 ? 500f : 70f,
                            "entry " + entry + "'s grid height (without items: the header and one spacing)");
                report.Same(content.GetComponentInChildren<CatalogTitleLabel>().GetComponent<Text>().text,
                            entry == 1 ? "ATLAS" : "COSMOS", "the header shows the entry's name upper-cased");
                report.Same(content.transform.GetChild(0).Find(AppTexts.ListHintName).GetComponent<Text>().text,
                            entry == 1 ? AppTexts.ContentListHint : AppTexts.EmptyListHint,
                            "entry " + entry + ": the header's hint");
                if (entry == 1)
                {
                    ContentItemPanel[] panels = content.GetComponentsInChildren<ContentItemPanel>();
                    report.Same(string.Join("|", panels.Select(p => p.NumberText.text + " " + p.TitleText.text + " " +
                                                                   p.SizeLabel.text)),
                                "1 Item 12 1 KB|2 Item 11 1 KB|3 Item 13 1 KB|4 Item 3 1 KB",
                                "the panels show number, title and size");
                    report.Same(((RectTransform)panels[0].transform).sizeDelta, new Vector2(300, 80), "a panel is its prefab's size");
                }
            }
        }

        static ContentItem Item(string type, string media)
        {
            int id = s_NextId++;
            return new ContentItem
            {
                Id = id, EntryId = 1, Number = id, TypeText = type, Title = "Panel " + id, MediaUrl = Service.Url(media),
                DataSetDescriptionUrl = "", DataSetDataUrl = "", Size = 1088,
                Checksum = AppPrefs.FileMd5(Service.File("items/11/main.bin")).ToLowerInvariant(),
            };
        }

        static string Groups(ContentItemPanel panel)
        {
            return (panel.NotDownloadedGroup.activeSelf ? "N" : "") + (panel.DownloadingGroup.activeSelf ? "G" : "") +
                   (panel.DownloadedGroup.activeSelf ? "D" : "") + (panel.UpdateGroup.activeSelf ? "U" : "");
        }

        static ContentItemPanel Panel(GameObject prefab, ContentItem item)
        {
            ContentItemPanel panel = ((GameObject)Object.Instantiate(prefab)).GetComponent<ContentItemPanel>();
            panel.Set(item);
            Frames.Tick(1);
            return panel;
        }

        static void Lay(ContentItem item, bool changed)
        {
            byte[] main = File.ReadAllBytes(Service.File("items/11/main.bin"));
            if (changed)
                main[7] ^= 1;
            Directory.CreateDirectory(AppPrefs.ItemFolder(item));
            File.WriteAllBytes(AppPrefs.MediaPath(item), main);
        }

        struct Row
        {
            public string What, Type, Files, Groups, Size;  // Files: "", "same", "changed"
            public bool NoChecksum;
        }

        static void Panels(Report report)
        {
            GameObject prefab = PanelPrefab();
            var rows = new[]
            {
                new Row { What = "not downloaded", Type = "page-audio", Files = "", Groups = "N", Size = "1 KB" },
                new Row { What = "downloaded", Type = "page-audio", Files = "same", Groups = "D", Size = "1 KB" },
                new Row { What = "downloaded, file changed", Type = "page-video", Files = "changed", Groups = "DU", Size = "1 KB" },
                new Row { What = "downloaded, no checksum: no update", Type = "page-audio", Files = "changed", Groups = "D",
                          Size = "1 KB", NoChecksum = true },
                new Row { What = "a web page", Type = "web", Files = "", Groups = "", Size = "" },
                new Row { What = "a web page, even with a file", Type = "web", Files = "changed", Groups = "", Size = "" },
            };
            foreach (Row row in rows)
            {
                ContentItem item = Item(row.Type, "/files/items/11/main.bin");
                if (row.NoChecksum)
                    item.Checksum = "";
                if (row.Files != "")
                    Lay(item, row.Files == "changed");
                ContentItemPanel panel = Panel(prefab, item);
                report.Same(Groups(panel) + "|" + panel.SizeLabel.text, row.Groups + "|" + row.Size, row.What);
            }
            ContentItemPanel unset = Panel(prefab, null);
            report.Same(unset.State + " " + Groups(unset), "3 ", "a panel without an item shows nothing");

            report.Same(ContentItemPanel.ProgressText(new ContentItem { Size = 1088 }, 50), "544 B / 1 KB", "progress text");
            ContentItemPanel fetched = Panel(prefab, Item("page-audio", "/files/items/11/main.bin"));
            var seen = new HashSet<string>();
            fetched.NotDownloadedGroup.GetComponent<Button>().onClick.Invoke();
            report.Same(Groups(fetched), "G", "a download shows the downloading group");
            // More taps while it runs: on Download, and on the panel (whose
            // tap opens the item) start no second download into its folder
            // and ask nothing.
            fetched.Download();
            fetched.Open();
            report.Same(DownloadManager.Instance.GetComponentsInChildren<SocketDownload>().Length +
                        (AppController.Instance.Dialog.Visible ? " asked" : ""), "1",
                        "taps during a download: one download, no dialog");
            report.That(Frames.Until(() =>
            {
                seen.Add(fetched.SizeLabel.text);
                return fetched.State == ContentItemPanel.Downloaded;
            }), "the download ends downloaded");
            report.That(seen.Any(text => text.EndsWith(" / 1 KB")), "the size text showed its progress: " + string.Join(",", seen));
            report.Same(Groups(fetched) + "|" + fetched.SizeLabel.text, "D|1 KB", "refreshed after the download");
            fetched.SizeLabel.text = "kept";
            fetched.DownloadedGroup.GetComponent<Button>().onClick.Invoke();
            report.That(!Directory.Exists(AppPrefs.ItemFolder(fetched.Item)), "delete removes the item's folder");
            report.Same(Groups(fetched) + "|" + fetched.SizeLabel.text, "N|kept", "then it is not downloaded; the size text stays");

            AppController controller = AppController.Instance;
            // Files removed behind the panel's back (the system cleared them)
            // leave nothing to delete; a folder that cannot be removed (the
            // device's storage refuses) says so.
            ContentItem cleared = Item("page-audio", "/files/items/11/main.bin");
            Lay(cleared, false);
            ContentItemPanel clearedPanel = Panel(prefab, cleared);
            Directory.Delete(AppPrefs.ItemFolder(cleared), true);
            clearedPanel.Delete();
            report.Same(Groups(clearedPanel) + (controller.Popup.Visible ? " popup" : ""), "N",
                        "deleting files already gone: not downloaded, no error");
            ContentItem stuck = Item("page-audio", "/files/items/11/main.bin");
            Lay(stuck, false);
            ContentItemPanel stuckPanel = Panel(prefab, stuck);
            System.Action<string> remover = ContentOpener.RemoveFolderTree;
            ContentOpener.RemoveFolderTree = path => { throw new System.UnauthorizedAccessException("Access to the path is denied."); };
            stuckPanel.Delete();
            ContentOpener.RemoveFolderTree = remover;
            report.That(controller.Popup.Visible && controller.Popup.Message == AppTexts.DeleteFailedText,
                        "a folder that cannot be deleted shows the error popup");
            report.That(EngineLog.Text().Contains(AppTexts.LogDeleteFailed) && Groups(stuckPanel) == "D",
                        "and logs why; the panel still offers the files it has");
            Frames.Tick(200);

            ContentItemPanel failing = Panel(prefab, Item("page-audio", "/fault/404/files/items/11/main.bin"));
            failing.Download();
            report.That(Frames.Until(() => controller.Popup.Visible && controller.Popup.Message == AppTexts.ErrorText),
                        "a failed download shows the error popup");
            report.Same(Groups(failing), "N", "and refreshes the panel");
            Frames.Tick(160);
            report.That(!controller.Popup.Visible, "the error shows for 3 s");

            // An update whose transfer is cut loses nothing.
            ContentItem outdated = Item("page-audio", "/fault/truncate/files/items/11/main.bin");
            Lay(outdated, true);
            byte[] before = File.ReadAllBytes(AppPrefs.MediaPath(outdated));
            ContentItemPanel updating = Panel(prefab, outdated);
            updating.Download();
            report.That(Frames.Until(() => controller.Popup.Visible && controller.Popup.Message == AppTexts.ErrorText),
                        "a failed update shows the error popup");
            report.That(EngineLog.Text().Contains(AppTexts.LogDownloadFailed + "the connection ended after"),
                        "the reason is logged");
            report.That(File.ReadAllBytes(AppPrefs.MediaPath(outdated)).SequenceEqual(before) && Groups(updating) == "DU",
                        "and the item keeps its files and its update marker");
            Frames.Tick(160);
        }
    }
}
