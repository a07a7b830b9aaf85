using System;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Text.RegularExpressions;
using System.Threading;
using KyvexApp;
using KyvexApp.Data;
using KyvexEngine;

namespace KyvexAppTests
{
    // Preferences on a fresh home, the path builders, sizes as text (in the
    // invariant culture whatever the current one is) and file digests.
    public static class PreferenceCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                Defaults(report);
                ReturnToList(report);
                UnwritableStore(report);
                FileNames(report);
                Paths(report);
                foreach (string culture in new[] { "", "de-DE" })
                {
                    Thread.CurrentThread.CurrentCulture = new CultureInfo(culture);
                    Sizes(report, culture);
                }
                Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
                Digests(report);
            });
        }

        static void Defaults(Report report)
        {
            report.Same(AppPrefs.GetCatalogVersion(), 0, "fresh catalog version");
            report.Same(AppPrefs.GetDatabaseFileName(), "", "fresh database file name");
            report.Same(AppPrefs.GetTutorialSeen(), 0, "fresh tutorial seen");
            report.Same(AppPrefs.GetReturnToList(), false, "fresh return-to-list");
            report.Same(AppPrefs.GetSelectedEntry(), 0, "fresh selected entry");
            report.Same(AppPrefs.GetLabelText(), "", "fresh label text");
            report.That(CurrentContent.Instance.Item == null, "no current item before one is opened");
            report.That(ReferenceEquals(CurrentContent.Instance, CurrentContent.Instance), "one current content");

            AppPrefs.SetCatalogVersion(6);
            AppPrefs.SetDatabaseFileName("catalog-6.db");
            AppPrefs.SetSelectedEntry(3);
            AppPrefs.SetLabelText("label");
            report.Same(AppPrefs.GetCatalogVersion(), 6, "stored catalog version");
            report.Same(AppPrefs.GetDatabaseFileName(), "catalog-6.db", "stored database file name");
            report.Same(AppPrefs.GetSelectedEntry(), 3, "stored selected entry");
            report.Same(AppPrefs.GetLabelText(), "label", "stored label text");
            report.Same(AppPrefs.DatabasePath(), Application.persistentDataPath + "/catalog-6.db", "database path");
            AppPrefs.SetCatalogVersion(0);
            AppPrefs.SetDatabaseFileName("");
        }

        static void ReturnToList(Report report)
        {
            AppPrefs.SetReturnToList(true);
            report.Same(PlayerPrefs.GetInt(AppTexts.ReturnToListKey, -1), 1, "true stores 1");
            report.Same(AppPrefs.GetReturnToList(), true, "stored 1 reads true");
            PlayerPrefs.SetInt(AppTexts.ReturnToListKey, 2);
            report.Same(AppPrefs.GetReturnToList(), false, "stored 2 reads false");
            AppPrefs.SetReturnToList(false);
            report.Same(PlayerPrefs.GetInt(AppTexts.ReturnToListKey, -1), 0, "false stores 0");
        }

        // The store's file cannot be replaced (as on a full device): a
        // setter neither raises nor loses the value for this run, and the
        // file keeps what it had.
        static void UnwritableStore(Report report)
        {
            AppPrefs.SetSelectedEntry(1);
            string store = Path.Combine(Path.GetDirectoryName(Application.persistentDataPath),
                                        "Library", "Preferences", "defaults");
            string kept = store + ".kept";
            File.Move(store, kept);
            Directory.CreateDirectory(store);  // the atomic write's rename onto it fails
            try
            {
                AppPrefs.SetSelectedEntry(2);
                report.Same(AppPrefs.GetSelectedEntry(), 2, "an unstored selection holds for the run");
                report.That(EngineLog.Text().Contains(AppTexts.LogPreferenceNotStored), "the failure is logged");
            }
            finally
            {
                Directory.Delete(store);
                File.Move(kept, store);
            }
            report.That(File.ReadAllText(store).Contains("selectedEntry 1"), "the file keeps what it had");
            AppPrefs.SetSelectedEntry(0);
        }

        static void FileNames(Report report)
        {
            var cases = new[]
            {
                new[] { "http://host/a/catalog-6.db", "catalog-6.db" },
                new[] { "http://host/a/", "" },
                new[] { "no-separator.png", "no-separator.png" },
                new[] { "/top.png", "top.png" },
                new[] { "http://host/a b/c d.png?x=1", "c d.png" },
                // A signed link: the query (even one holding separators) and
                // the fragment are no part of the file's name.
                new[] { "http://host/media/sound.wav?token=abc&next=/x/y.mp3", "sound.wav" },
                new[] { "http://host/media/sound.wav#t=10", "sound.wav" },
                new[] { "http://host/media/?token=abc", "" },
                new[] { "", "" },
            };
            foreach (string[] c in cases)
                report.Same(AppPrefs.FileNameOfUrl(c[0]), c[1], "file name of '" + c[0] + "'");
        }

        static void Paths(Report report)
        {
            var item = new ContentItem
            {
                Id = 11,
                MediaUrl = "http://host/items/11/main.bin",
                DataSetDescriptionUrl = "http://host/sets/page.xml",
                DataSetDataUrl = "http://host/sets/page.dat"
            };
            string data = Application.persistentDataPath;
            report.Same(AppPrefs.ItemFolder(item), data + "/11", "item folder");
            report.Same(AppPrefs.MediaPath(item), data + "/11/main.bin", "media path");
            report.Same(AppPrefs.DataSetDescriptionPath(item), data + "/11/page.xml", "data-set description path");
            report.Same(AppPrefs.DataSetDataPath(item), data + "/11/page.dat", "data-set data path");
            report.Same(AppPrefs.MediaUrlOf(item), item.MediaUrl, "media URL");
            // Publishers name every entry's thumbnail alike: each keeps a file of its own.
            var first = new CatalogEntry { Id = 7, ThumbnailUrl = "http://host/entries/7/cover.png" };
            var second = new CatalogEntry { Id = 3, ThumbnailUrl = "http://host/entries/3/cover.png" };
            report.Same(AppPrefs.ThumbnailPath(first) + " " + AppPrefs.ThumbnailPath(second),
                        data + "/thumbnails/7/cover.png " + data + "/thumbnails/3/cover.png",
                        "thumbnails of one file name, each in its entry's folder");
        }

        static void Sizes(Report report, string culture)
        {
            double kilo = 1024, tera = kilo * kilo * kilo * kilo;
            var cases = new[]
            {
                Tuple.Create(0.0, "0 B"), Tuple.Create(1023.9, "1023 B"), Tuple.Create(1024.0, "1024 B"),
                Tuple.Create(1025.0, "1 KB"), Tuple.Create(1536.0, "1 KB"), Tuple.Create(1048576.0, "1024 KB"),
                Tuple.Create(1048577.0, "1 MB"), Tuple.Create(2.5 * tera, "2 TB"),
                // Above 1024^5 the largest unit takes it all.
                Tuple.Create(tera * kilo, "1024 TB"), Tuple.Create(tera * kilo * 3, "3072 TB"),
                Tuple.Create(1e30, "2147483647 TB"),
            };
            foreach (var c in cases)
            {
                string bytes = c.Item1.ToString("R", CultureInfo.InvariantCulture);
                report.Same(AppPrefs.SizeText(c.Item1), c.Item2, "size text of " + bytes + " in '" + culture + "'");
            }
        }

        // The digest of a served file equals the server's checksum (Python's hashlib).
        static void Digests(Report report)
        {
            var catalog = new ContentDatabase(Service.File("catalog-6.db"));
            ContentItem item = catalog.AllItems().First(i => i.Id == 11);
            string digest = AppPrefs.FileMd5(Service.File("items/11/main.bin"));
            report.That(Regex.IsMatch(digest, "^[0-9A-F]{32}$"),
                        "a digest is 32 upper-case hexadecimal digits: " + digest);
            report.Same(digest.ToLowerInvariant(), item.Checksum, "digest of item 11's file");
            report.Raises<FileNotFoundException>(() => AppPrefs.FileMd5(Service.File("items/none.bin")),
                                                 "digest of a missing file");
        }
    }
}
