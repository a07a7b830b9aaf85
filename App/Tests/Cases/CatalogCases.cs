using System;
using System.IO;
using System.Linq;
using KyvexApp;
using KyvexApp.Data;
using KyvexEngine;

namespace KyvexAppTests
{
    // The catalog over the service's version 6 database: queries in table
    // and Number order, exact codes, values always bound (an injection text
    // is a value like any other), the file read-only, a missing file, the
    // check of a downloaded database file, files whose tables cannot be read
    // as the app's records, and the installing of a new file.
    public static class CatalogCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                var catalog = new ContentDatabase(Service.File("catalog-6.db"));
                Queries(report, catalog);
                BoundValues(report, catalog);
                Filters(report, catalog.Connection);
                ReadOnly(report, catalog.Connection);
                MissingFile(report);
                DatabaseFileCheck(report);
                UnreadableFiles(report);
                NullTexts(report);
                Installing(report);
            });
        }

        static string Ids<T>(System.Collections.Generic.IEnumerable<T> rows, Func<T, int> id)
        {
            return string.Join(",", rows.Select(id));
        }

        static void Queries(Report report, ContentDatabase catalog)
        {
            report.Same(Ids(catalog.AllEntries(), e => e.Id), "2,1,3", "entries in table order");
            report.Same(Ids(catalog.ItemsOfEntry(1), i => i.Number), "1,2,3,4", "items of entry 1 by Number");
            report.Same(Ids(catalog.ItemsOfEntry(1), i => i.Id), "12,11,13,3", "their ids");
            report.Same(catalog.ItemsOfEntry(3).Count(), 0, "an entry without items");
            report.Same(Ids(catalog.AllItems(), i => i.Id), "11,12,13,21,3", "all items");

            ContentItem item = catalog.ItemByCode("ITEM-0003");
            report.Same(item == null ? 0 : item.Id, 3, "item by code");
            report.That(catalog.ItemByCode("item-0003") == null, "codes compare exactly");
            report.That(catalog.ItemByCode("ITEM-9999") == null, "an unknown code gives null");
            report.Same(catalog.EntryById(1).Name, "Atlas", "entry by id");
            report.That(catalog.EntryById(99) == null, "an unknown entry id gives null");
            report.Same(string.Join(",", catalog.EntriesMatching("o").Select(e => e.Name)), "Botanica,Cosmos",
                        "entries whose name contains the key");

            ContentItem first = catalog.ItemsOfEntry(1).First();
            report.Same(first.Code, "ITEM-0001", "code column");
            report.Same(first.TypeText, "page-video", "type column");
            report.Same(first.Size, 1088.0, "size column");
            report.Same(first.Created, "2024-01-01 00:00:00", "date-time column, as text");
            report.Same(first.Checksum.Length, 32, "checksum column");
        }

        static void BoundValues(Report report, ContentDatabase catalog)
        {
            const string injection = "x' OR '1'='1";
            report.That(catalog.ItemByCode(injection) == null, "an injection text as code gives null");
            string prepared = catalog.Connection.LastStatementText;
            report.Same(prepared, "SELECT * FROM \"ContentItem\" WHERE (\"Code\" = ?) LIMIT ?", "the prepared SQL");
            report.Same(catalog.EntriesMatching("%").Count(), 0, "a LIKE pattern as key is a plain text");
            report.Same(catalog.EntriesMatching("' OR 1=1 --").Count(), 0, "an injection text as key");
        }

        static void Filters(Report report, SqliteConnection connection)
        {
            TableQuery<ContentItem> items = connection.Table<ContentItem>();
            TableQuery<ContentItem> byEntry = items.Where(i => i.EntryId == 1).OrderBy(i => i.Number);
            report.Same(byEntry.CommandText,
                        "SELECT * FROM \"ContentItem\" WHERE (\"EntryId\" = ?) ORDER BY \"Number\" ASC",
                        "filter and order");
            report.Same(string.Join(",", byEntry.Arguments), "1", "its bound values");
            string code = null;
            report.Same(items.Where(i => i.Code == code).CommandText,
                        "SELECT * FROM \"ContentItem\" WHERE (\"Code\" IS NULL)", "a null value tests for NULL");
            report.Same(items.Where(i => i.EntryId == 1 && !(i.Number > 2) || i.Code != "A").CommandText,
                        "SELECT * FROM \"ContentItem\" WHERE (((\"EntryId\" = ?) AND (NOT (\"Number\" > ?)))" +
                        " OR (\"Code\" <> ?))",
                        "operators");
            report.Same(Ids(items.Where(i => i.EntryId == 1).OrderByDescending(i => i.Number).Take(2),
                            i => i.Number), "4,3", "descending, limited");
            report.Raises<NotSupportedException>(() => items.Where(i => i.Title.ToUpper() == "X").ToList(),
                                                 "a method the filter cannot turn into SQL");
        }

        static void ReadOnly(Report report, SqliteConnection connection)
        {
            try
            {
                connection.Query<CatalogEntry>("UPDATE \"CatalogEntry\" SET \"Name\" = ?", new object[] { "changed" });
                report.That(false, "a write to the read-only catalog succeeded");
            }
            catch (SqliteException e)
            {
                report.Same(e.ResultCode, 8, "a write to the catalog is refused as read-only");
            }
        }

        static void MissingFile(Report report)
        {
            string missing = Application.persistentDataPath + "/missing.db";
            var catalog = new ContentDatabase(missing);
            report.That(!File.Exists(missing), "a missing catalog file is not created");
            report.That(DebugConsole.Instance.Text.Contains(AppTexts.LogDatabaseMissing + missing),
                        "a missing catalog is logged");
            report.Same(catalog.AllEntries().Count(), 0, "a missing catalog has no entries");
            report.That(catalog.ItemByCode("ITEM-0001") == null, "nor items");

            AppPrefs.SetDatabaseFileName("missing.db");
            AppPrefs.SetCatalogVersion(6);
            report.Same(ContentDatabase.InstalledVersion(), 0,
                        "a stored catalog whose file is missing counts as version 0");
            File.Copy(Service.File("catalog-6.db"), missing);
            report.Same(ContentDatabase.InstalledVersion(), 6, "with its file it counts as stored");
            File.Delete(missing);

            // A file damaged on the device since its install would answer
            // nothing for good while the service says it is up to date.
            byte[] whole = File.ReadAllBytes(Service.File("catalog-6.db"));
            var damaged = new[]
            {
                Tuple.Create("emptied", new byte[0]),
                Tuple.Create("overwritten", System.Text.Encoding.ASCII.GetBytes("<html><body>Error</body></html>")),
                Tuple.Create("cut short", whole.Take(whole.Length / 2).ToArray()),
            };
            foreach (var c in damaged)
            {
                File.WriteAllBytes(missing, c.Item2);
                report.Same(ContentDatabase.InstalledVersion(), 0, "an installed catalog " + c.Item1 + " counts as version 0");
                report.That(DebugConsole.Instance.Text.Contains(AppTexts.LogDatabaseDamaged),
                            "an installed catalog " + c.Item1 + " is logged as damaged");
                File.Delete(missing);
            }
            AppPrefs.SetCatalogVersion(0);
            AppPrefs.SetDatabaseFileName("");

            report.Raises<ArgumentException>(() => new SqliteConnection("", SqliteOpenFlags.ReadOnly), "an empty path");
            report.Raises<SqliteException>(() => new SqliteConnection(missing, SqliteOpenFlags.ReadOnly),
                                           "a missing file, read-only");
        }

        static void DatabaseFileCheck(Report report)
        {
            ContentDatabase.CheckDatabaseFile(Service.File("catalog-6.db"));
            byte[] whole = File.ReadAllBytes(Service.File("catalog-6.db"));
            string data = Application.persistentDataPath;
            var refused = new[]
            {
                Tuple.Create("half.db", whole.Take(whole.Length / 2).ToArray()),
                Tuple.Create("page-short.db", whole.Take(whole.Length - 1).ToArray()),
                Tuple.Create("page.html", System.Text.Encoding.ASCII.GetBytes("<html><body>Not Found</body></html>")),
                Tuple.Create("empty.db", new byte[0]),
            };
            foreach (var c in refused)
            {
                string path = data + "/" + c.Item1;
                File.WriteAllBytes(path, c.Item2);
                report.Raises<InvalidDataException>(() => ContentDatabase.CheckDatabaseFile(path),
                                                    "database check of " + c.Item1);
                File.Delete(path);
            }
        }

        const string EntryColumns = "Id INTEGER, Kind INTEGER, Slug TEXT, Name TEXT, Description TEXT, ThumbnailUrl TEXT";
        const string ItemColumns = "Id INTEGER, EntryId INTEGER, Number INTEGER, Code TEXT, DataSetDescriptionUrl TEXT, " +
                                   "DataSetDataUrl TEXT, TypeText TEXT, Title TEXT, Subtitle TEXT, MediaUrl TEXT, " +
                                   "PreviewUrl TEXT, Duration REAL, Size REAL, Version REAL, Created TEXT, " +
                                   "Checksum TEXT, Updated TEXT";

        // A database file of the statements' making in the data folder.
        static string Database(string name, params string[] statements)
        {
            string path = Application.persistentDataPath + "/" + name;
            File.Delete(path);
            using (var connection = new SqliteConnection(path, SqliteOpenFlags.ReadWrite | SqliteOpenFlags.Create))
            {
                foreach (string sql in statements)
                    connection.Query<CatalogEntry>(sql, new object[0]);
            }
            return path;
        }

        // A value too large for its property's type, a table without a column
        // the app reads, or no table at all: the query is refused with the
        // table, the column and the file named, the catalog answers nothing
        // (the screens go on), and the download check refuses such a file.
        static void UnreadableFiles(Report report)
        {
            string items = "CREATE TABLE ContentItem (" + ItemColumns + ")";
            var rows = new[]
            {
                new { Name = "overflow.db", Table = "CREATE TABLE CatalogEntry (" + EntryColumns + ")",
                      Insert = "INSERT INTO CatalogEntry (Id, Name) VALUES (1099511627776, 'Big')",
                      Message = "The value 1099511627776 of column Id in table CatalogEntry in {0} does not fit the type Int32",
                      Checked = false },
                new { Name = "no-name.db", Table = "CREATE TABLE CatalogEntry (Id INTEGER, Kind INTEGER, Slug TEXT)",
                      Insert = "INSERT INTO CatalogEntry (Id) VALUES (1)",
                      Message = "The table CatalogEntry in {0} has no column Name, Description, ThumbnailUrl",
                      Checked = true },
            };
            foreach (var row in rows)
            {
                string path = Database(row.Name, row.Table, row.Insert, items);
                string message = string.Format(row.Message, path);
                var catalog = new ContentDatabase(path);
                try
                {
                    catalog.Connection.Table<CatalogEntry>().ToList();
                    report.That(false, row.Name + ": the query was not refused");
                }
                catch (SqliteException e)
                {
                    report.Same(e.Message, message, row.Name + ": the refusal names table, column and file");
                }
                report.Same(catalog.AllEntries().Count(), 0, row.Name + ": the catalog answers no entries");
                report.That(catalog.EntryById(1) == null, row.Name + ": nor an entry by id");
                report.That(DebugConsole.Instance.Text.Contains(AppTexts.LogDatabaseUnreadable + message),
                            row.Name + ": the refusal is logged");
                catalog.Connection.Dispose();
                if (row.Checked)
                    report.Raises<InvalidDataException>(() => ContentDatabase.CheckDatabaseFile(path),
                                                        row.Name + ": the download check refuses it");
                File.Delete(path);
            }
            string noItems = Database("no-items.db", "CREATE TABLE CatalogEntry (" + EntryColumns + ")");
            report.Raises<InvalidDataException>(() => ContentDatabase.CheckDatabaseFile(noItems),
                                                "the download check refuses a file without the item table");
            File.Delete(noItems);
            string whole = Database("whole.db", "CREATE TABLE CatalogEntry (" + EntryColumns + ")", items);
            ContentDatabase.CheckDatabaseFile(whole);
            File.Delete(whole);
        }

        // A row whose texts are NULL (a catalog written by hand, or a column
        // added later) reads with empty texts: its panel finds its files
        // missing and offers the download (which refuses the empty URL)
        // instead of failing half-built.
        static void NullTexts(Report report)
        {
            string path = Database("nulls.db", "CREATE TABLE CatalogEntry (" + EntryColumns + ")",
                                   "CREATE TABLE ContentItem (" + ItemColumns + ")",
                                   "INSERT INTO CatalogEntry (Id) VALUES (5)",
                                   "INSERT INTO ContentItem (Id, EntryId, Number) VALUES (42, 5, 1)");
            var catalog = new ContentDatabase(path);
            CatalogEntry entry = catalog.EntryById(5);
            ContentItem item = catalog.ItemsOfEntry(5).Single();
            report.Same(entry.Name + "|" + entry.ThumbnailUrl, "|", "an entry's NULL texts read as empty");
            report.Same(item.MediaUrl + "|" + item.Title + "|" + item.Code + "|" + item.DataSetDescriptionUrl, "|||",
                        "an item's NULL texts read as empty");
            report.That(!ContentOpener.IsDownloaded(item), "an item without a main file's URL is not downloaded");
            catalog.Connection.Dispose();
            File.Delete(path);
        }

        // A new catalog file takes the stored name and version and the file it
        // replaces goes; a file installed under the same name stays, and a
        // first install removes nothing.
        static void Installing(Report report)
        {
            string data = Application.persistentDataPath;
            File.WriteAllText(data + "/catalog-old.db", "old");
            File.WriteAllText(data + "/catalog-new.db", "new");
            AppPrefs.SetDatabaseFileName("catalog-old.db");
            AppPrefs.SetCatalogVersion(6);
            ContentDatabase.Install("catalog-new.db", 7);
            report.Same(AppPrefs.GetDatabaseFileName(), "catalog-new.db", "the new file's name is stored");
            report.Same(AppPrefs.GetCatalogVersion(), 7, "and its version");
            report.That(!File.Exists(data + "/catalog-old.db"), "the replaced file is removed");
            report.Same(File.ReadAllText(data + "/catalog-new.db"), "new", "the new file stays");
            ContentDatabase.Install("catalog-new.db", 8);
            report.That(File.Exists(data + "/catalog-new.db"), "a file installed again under its name stays");
            AppPrefs.SetDatabaseFileName("");
            File.WriteAllText(data + "/first.db", "first");
            ContentDatabase.Install("first.db", 6);
            report.That(File.Exists(data + "/first.db") && Directory.Exists(data), "a first install removes nothing");
            File.Delete(data + "/first.db");
            File.Delete(data + "/catalog-new.db");
            AppPrefs.SetCatalogVersion(0);
            AppPrefs.SetDatabaseFileName("");
        }
    }
}
