using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using KyvexApp.Data;

namespace KyvexApp
{
    // The catalog database downloaded by the start-up: the process-wide
    // reader of its entries and items, and the one place that installs a new
    // file in its place. The file is opened read-only once (the app never
    // writes it); a missing file is logged, nothing is created, and every
    // query answers nothing, as does a query the file cannot answer. Queries are typed filter expressions that
    // the wrapper turns into SQL with their values bound, never inlined.
    // Main thread only.
    public sealed class ContentDatabase
    {
        // The first bytes of every SQLite database file.
        static readonly byte[] s_Magic = System.Text.Encoding.ASCII.GetBytes("SQLite format 3\0");
        static ContentDatabase s_Instance;

        readonly SqliteConnection m_Connection;  // null when the file is missing

        public static ContentDatabase Instance
        {
            get { return s_Instance ?? (s_Instance = new ContentDatabase(AppPrefs.DatabasePath())); }
        }

        public ContentDatabase(string path)
        {
            DebugConsole.Log(AppTexts.LogDatabaseOpen + path);
            if (!File.Exists(path))
            {
                DebugConsole.LogError(AppTexts.LogDatabaseMissing + path);
                return;
            }
            m_Connection = new SqliteConnection(path, SqliteOpenFlags.ReadOnly);
        }

        // The open connection, or null without a database file.
        public SqliteConnection Connection { get { return m_Connection; } }

        // The stored catalog version when its database file is there and
        // whole, else 0: a catalog whose file went missing, or was damaged
        // on the device since its install (emptied, cut short, overwritten),
        // is downloaded again rather than answering nothing for good.
        public static int InstalledVersion()
        {
            int stored = AppPrefs.GetCatalogVersion();
            if (stored == 0)
                return 0;
            string path = AppPrefs.DatabasePath();
            if (!File.Exists(path))
            {
                DebugConsole.LogError(AppTexts.LogDatabaseMissing + path);
                return 0;
            }
            try
            {
                CheckDatabaseFile(path);
            }
            catch (Exception e) when (e is InvalidDataException || e is IOException || e is UnauthorizedAccessException)
            {
                DebugConsole.LogError(AppTexts.LogDatabaseDamaged + e.Message);
                return 0;
            }
            return stored;
        }

        public IEnumerable<CatalogEntry> AllEntries()
        {
            return Rows(connection => connection.Table<CatalogEntry>());
        }

        // Entries whose name contains the key (never called with an empty key).
        public IEnumerable<CatalogEntry> EntriesMatching(string key)
        {
            return Rows(connection => connection.Table<CatalogEntry>().Where(entry => entry.Name.Contains(key)));
        }

        public IEnumerable<ContentItem> AllItems()
        {
            return Rows(connection => connection.Table<ContentItem>());
        }

        // The entry's items by Number, ascending.
        public IEnumerable<ContentItem> ItemsOfEntry(int entryId)
        {
            return Rows(connection => connection.Table<ContentItem>().Where(item => item.EntryId == entryId)
                                                .OrderBy(item => item.Number));
        }

        // The first item whose Code equals the text exactly, or null.
        public ContentItem ItemByCode(string code)
        {
            return Rows(connection => connection.Table<ContentItem>().Where(item => item.Code == code).Take(1))
                .FirstOrDefault();
        }

        public CatalogEntry EntryById(int entryId)
        {
            return Rows(connection => connection.Table<CatalogEntry>().Where(entry => entry.Id == entryId).Take(1))
                .FirstOrDefault();
        }

        // Makes a downloaded file the installed catalog: its name and version
        // are stored, then the file it replaces is removed (the preferences
        // are written first, so a stop in between leaves the new catalog in
        // use and at most the old file behind), and the next Instance opens
        // the new file.
        public static void Install(string fileName, int version)
        {
            string previousName = AppPrefs.GetDatabaseFileName();
            string previous = AppPrefs.DatabasePath();
            AppPrefs.SetDatabaseFileName(fileName);
            AppPrefs.SetCatalogVersion(version);
            if (s_Instance != null && s_Instance.m_Connection != null)
                s_Instance.m_Connection.Dispose();
            s_Instance = null;
            if (previousName.Length > 0 && previousName != fileName && File.Exists(previous))
            {
                File.Delete(previous);
                DebugConsole.Log(AppTexts.LogDatabaseRemoved + previous);
            }
        }

        // The rows the query answers, a NULL text read as empty (the catalog's
        // "none": an item without a data set, a URL or a title), since every
        // screen and path builder takes a record's texts as texts. A file that
        // cannot answer it (a table or column missing, a value too large for
        // its column's type) gives none, with the table, column and file in
        // the log, so the screens go on.
        List<T> Rows<T>(Func<SqliteConnection, IEnumerable<T>> query)
        {
            if (m_Connection == null)
                return new List<T>();
            try
            {
                List<T> rows = query(m_Connection).ToList();
                PropertyInfo[] texts = typeof(T).GetProperties().Where(p => p.PropertyType == typeof(string)).ToArray();
                foreach (T row in rows)
                    foreach (PropertyInfo text in texts)
                        if (text.GetValue(row, null) == null)
                            text.SetValue(row, "", null);
                return rows;
            }
            catch (SqliteException e)
            {
                DebugConsole.LogError(AppTexts.LogDatabaseUnreadable + e.Message);
                return new List<T>();
            }
        }

        // Raises when the file is not a whole SQLite database: its header must
        // carry the SQLite signature, and the page size times the page count
        // the header records must be the file's length (a download cut short
        // or an error page fails here); and when a table or a column the app
        // reads is missing from it.
        public static void CheckDatabaseFile(string path)
        {
            byte[] header = new byte[100];
            long length;
            using (FileStream file = File.OpenRead(path))
            {
                length = file.Length;
                if (file.Read(header, 0, header.Length) != header.Length || !header.Take(16).SequenceEqual(s_Magic))
                    throw new InvalidDataException(AppTexts.DatabaseNotSqlite + path);
            }
            long pageSize = (header[16] << 8) | header[17];
            if (pageSize == 1)
                pageSize = 65536;
            long pages = ((long)header[28] << 24) | ((long)header[29] << 16) | ((long)header[30] << 8) | header[31];
            bool countValid = pages != 0 && header.Skip(24).Take(4).SequenceEqual(header.Skip(92).Take(4));
            if (pageSize < 512 || (countValid ? length != pageSize * pages : length % pageSize != 0))
                throw new InvalidDataException(AppTexts.DatabaseCutShort + path);
            CheckTables(path);
        }

        // Raises unless both tables are there with every column the app reads.
        static void CheckTables(string path)
        {
            try
            {
                using (var connection = new SqliteConnection(path, SqliteOpenFlags.ReadOnly))
                {
                    connection.Table<CatalogEntry>().Take(0).ToList();
                    connection.Table<ContentItem>().Take(0).ToList();
                }
            }
            catch (SqliteException e)
            {
                throw new InvalidDataException(AppTexts.DatabaseUnusable + path + " (" + e.Message + ")");
            }
        }
    }
}
