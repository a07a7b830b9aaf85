using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Text;

namespace KyvexApp.Data
{
    [Flags]
    public enum SqliteOpenFlags
    {
        ReadOnly = 1,
        ReadWrite = 2,
        Create = 4
    }

    // One open SQLite database. Statements are prepared from SQL text with
    // "?" placeholders and their values bound, run, and finalised before the
    // call returns; rows become records through their class's TableMapping.
    // New connections wait up to 0.1 s for a busy database. One thread at a
    // time (the app uses it from the main thread); a connection never
    // disposed is closed by its finaliser (at the latest when the runtime
    // shuts down).
    public sealed class SqliteConnection : IDisposable
    {
        IntPtr m_Handle;

        public string Path { get; private set; }
        // The SQL text of the statement prepared last, as SQLite holds it.
        public string LastStatementText { get; private set; }

        public SqliteConnection(string path, SqliteOpenFlags flags)
        {
            if (string.IsNullOrEmpty(path))
                throw new ArgumentException("a database needs a file path", "path");
            Path = path;
            int result = SqliteNative.Open(Encoding.UTF8.GetBytes(path + "\0"), out m_Handle, (int)flags, IntPtr.Zero);
            if (result != SqliteNative.Ok)
            {
                string reason = m_Handle != IntPtr.Zero ? SqliteNative.Utf16(SqliteNative.ErrorMessage(m_Handle)) : "";
                Close();
                throw new SqliteException(result, "Could not open database file: " + path + " (" + result + ": " +
                                                  reason + ")");
            }
            SqliteNative.BusyTimeout(m_Handle, 100);
        }

        public TableQuery<T> Table<T>() where T : new()
        {
            return new TableQuery<T>(this);
        }

        // Runs the statement with the arguments bound in order and maps each
        // row to a new T (columns the class lacks are skipped). A result
        // that lacks one of the class's columns, and a value too large for
        // its property's type, raise SqliteException (Mismatch) naming the
        // table, the column and the file: rows are never half read.
        public List<T> Query<T>(string sql, IList<object> arguments) where T : new()
        {
            var rows = new List<T>();
            IntPtr statement = Prepare(sql);
            try
            {
                BindAll(statement, arguments);
                TableMapping mapping = TableMapping.Of(typeof(T));
                PropertyInfo[] columns = ResultColumns(statement, mapping);
                int result;
                while ((result = SqliteNative.Step(statement)) == SqliteNative.Row)
                {
                    var row = new T();
                    for (int i = 0; i < columns.Length; i++)
                        if (columns[i] != null)
                            columns[i].SetValue(row, ColumnValue(statement, i, columns[i], mapping), null);
                    rows.Add(row);
                }
                if (result != SqliteNative.Done)
                    throw Failure(result);
            }
            finally
            {
                SqliteNative.Finalize(statement);
            }
            return rows;
        }

        public void Dispose()
        {
            Close();
            GC.SuppressFinalize(this);
        }

        ~SqliteConnection()
        {
            Close();
        }

        void Close()
        {
            if (m_Handle != IntPtr.Zero)
                SqliteNative.Close(m_Handle);
            m_Handle = IntPtr.Zero;
        }

        IntPtr Prepare(string sql)
        {
            if (m_Handle == IntPtr.Zero)
                throw new ObjectDisposedException("SqliteConnection");
            IntPtr statement;
            int result = SqliteNative.Prepare(m_Handle, sql, -1, out statement, IntPtr.Zero);
            if (result != SqliteNative.Ok)
                throw Failure(result);
            LastStatementText = SqliteNative.Utf8(SqliteNative.StatementSql(statement));
            return statement;
        }

        void BindAll(IntPtr statement, IList<object> arguments)
        {
            if (SqliteNative.ParameterCount(statement) != arguments.Count)
                throw new ArgumentException("the statement has " + SqliteNative.ParameterCount(statement) +
                                            " placeholders for " + arguments.Count + " values");
            for (int i = 0; i < arguments.Count; i++)
            {
                int result = Bind(statement, i + 1, arguments[i]);
                if (result != SqliteNative.Ok)
                    throw Failure(result);
            }
        }

        static int Bind(IntPtr statement, int index, object value)
        {
            if (value == null)
                return SqliteNative.BindNull(statement, index);
            var text = value as string;
            if (text != null)
                return SqliteNative.BindText(statement, index, text, text.Length * 2, SqliteNative.Transient);
            if (value is double || value is float || value is decimal)
                return SqliteNative.BindDouble(statement, index, Convert.ToDouble(value));
            if (value is bool)
                return SqliteNative.BindInt64(statement, index, (bool)value ? 1 : 0);
            if (value is Enum || value is int || value is long || value is short || value is byte ||
                value is uint || value is ushort || value is sbyte)
                return SqliteNative.BindInt64(statement, index, Convert.ToInt64(value));
            throw new NotSupportedException("cannot bind a value of type " + value.GetType().Name);
        }

        // The property of each result column; a statement with result columns
        // must have one for every column of the class.
        PropertyInfo[] ResultColumns(IntPtr statement, TableMapping mapping)
        {
            var columns = new PropertyInfo[SqliteNative.ColumnCount(statement)];
            for (int i = 0; i < columns.Length; i++)
                columns[i] = mapping.ColumnNamed(SqliteNative.Utf16(SqliteNative.ColumnName(statement, i)));
            if (columns.Length == 0)
                return columns;
            string[] missing = mapping.Columns.Where(column => Array.IndexOf(columns, column) < 0)
                                      .Select(column => column.Name).ToArray();
            if (missing.Length > 0)
                throw new SqliteException(SqliteNative.Mismatch, "The table " + mapping.TableName + " in " + Path +
                                                                 " has no column " + string.Join(", ", missing));
            return columns;
        }

        object ColumnValue(IntPtr statement, int column, PropertyInfo property, TableMapping mapping)
        {
            Type type = property.PropertyType;
            if (SqliteNative.ColumnType(statement, column) == SqliteNative.Null)
                return type.IsValueType ? Activator.CreateInstance(type) : null;
            if (type == typeof(string))
            {
                IntPtr text = SqliteNative.ColumnText(statement, column);
                int bytes = SqliteNative.ColumnTextBytes(statement, column);
                return System.Runtime.InteropServices.Marshal.PtrToStringUni(text, bytes / 2);
            }
            if (type == typeof(double) || type == typeof(float))
                return Convert.ChangeType(SqliteNative.ColumnDouble(statement, column), type);
            if (type == typeof(bool))
                return SqliteNative.ColumnInt64(statement, column) != 0;
            if (type.IsEnum)
                return Enum.ToObject(type, SqliteNative.ColumnInt64(statement, column));
            long value = SqliteNative.ColumnInt64(statement, column);
            try
            {
                return Convert.ChangeType(value, type);
            }
            catch (OverflowException)
            {
                throw new SqliteException(SqliteNative.Mismatch, "The value " + value + " of column " + property.Name +
                                                                 " in table " + mapping.TableName + " in " + Path +
                                                                 " does not fit the type " + type.Name);
            }
        }

        SqliteException Failure(int result)
        {
            return new SqliteException(result, SqliteNative.Utf16(SqliteNative.ErrorMessage(m_Handle)));
        }
    }
}
