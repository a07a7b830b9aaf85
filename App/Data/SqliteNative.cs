using System;
using System.Runtime.InteropServices;

namespace KyvexApp.Data
{
    // The SQLite C API as the wrapper calls it, text in UTF-16 (the file
    // name in UTF-8, as sqlite3_open_v2 takes it). "sqlite3" is mapped to the
    // system's library by the runtime's dll map.
    static class SqliteNative
    {
        const string Library = "sqlite3";

        public const int Ok = 0;
        public const int Mismatch = 20;  // a value or a schema the caller cannot take
        public const int Row = 100;
        public const int Done = 101;

        public const int Integer = 1;
        public const int Float = 2;
        public const int Text = 3;
        public const int Blob = 4;
        public const int Null = 5;

        // SQLite copies bound text at once.
        public static readonly IntPtr Transient = new IntPtr(-1);

        [DllImport(Library, EntryPoint = "sqlite3_open_v2")]
        public static extern int Open(byte[] utf8FileName, out IntPtr db, int flags, IntPtr vfs);

        [DllImport(Library, EntryPoint = "sqlite3_close_v2")]
        public static extern int Close(IntPtr db);

        [DllImport(Library, EntryPoint = "sqlite3_busy_timeout")]
        public static extern int BusyTimeout(IntPtr db, int milliseconds);

        [DllImport(Library, EntryPoint = "sqlite3_errmsg16")]
        public static extern IntPtr ErrorMessage(IntPtr db);

        [DllImport(Library, EntryPoint = "sqlite3_prepare16_v2", CharSet = CharSet.Unicode)]
        public static extern int Prepare(IntPtr db, string sql, int byteCount, out IntPtr statement, IntPtr tail);

        // The statement's SQL as prepared (UTF-8).
        [DllImport(Library, EntryPoint = "sqlite3_sql")]
        public static extern IntPtr StatementSql(IntPtr statement);

        [DllImport(Library, EntryPoint = "sqlite3_bind_parameter_count")]
        public static extern int ParameterCount(IntPtr statement);

        [DllImport(Library, EntryPoint = "sqlite3_bind_text16", CharSet = CharSet.Unicode)]
        public static extern int BindText(IntPtr statement, int index, string value, int byteCount, IntPtr destructor);

        [DllImport(Library, EntryPoint = "sqlite3_bind_int64")]
        public static extern int BindInt64(IntPtr statement, int index, long value);

        [DllImport(Library, EntryPoint = "sqlite3_bind_double")]
        public static extern int BindDouble(IntPtr statement, int index, double value);

        [DllImport(Library, EntryPoint = "sqlite3_bind_null")]
        public static extern int BindNull(IntPtr statement, int index);

        [DllImport(Library, EntryPoint = "sqlite3_step")]
        public static extern int Step(IntPtr statement);

        [DllImport(Library, EntryPoint = "sqlite3_finalize")]
        public static extern int Finalize(IntPtr statement);

        [DllImport(Library, EntryPoint = "sqlite3_column_count")]
        public static extern int ColumnCount(IntPtr statement);

        [DllImport(Library, EntryPoint = "sqlite3_column_name16")]
        public static extern IntPtr ColumnName(IntPtr statement, int column);

        [DllImport(Library, EntryPoint = "sqlite3_column_type")]
        public static extern int ColumnType(IntPtr statement, int column);

        [DllImport(Library, EntryPoint = "sqlite3_column_int64")]
        public static extern long ColumnInt64(IntPtr statement, int column);

        [DllImport(Library, EntryPoint = "sqlite3_column_double")]
        public static extern double ColumnDouble(IntPtr statement, int column);

        [DllImport(Library, EntryPoint = "sqlite3_column_text16")]
        public static extern IntPtr ColumnText(IntPtr statement, int column);

        [DllImport(Library, EntryPoint = "sqlite3_column_bytes16")]
        public static extern int ColumnTextBytes(IntPtr statement, int column);

        public static string Utf16(IntPtr text)
        {
            return text == IntPtr.Zero ? null : Marshal.PtrToStringUni(text);
        }

        public static string Utf8(IntPtr text)
        {
            if (text == IntPtr.Zero)
                return null;
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0)
                length++;
            byte[] bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return System.Text.Encoding.UTF8.GetString(bytes);
        }
    }
}
