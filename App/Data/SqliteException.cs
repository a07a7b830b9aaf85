using System;

namespace KyvexApp.Data
{
    // A failed SQLite call: its result code and SQLite's message.
    public class SqliteException : Exception
    {
        public int ResultCode { get; private set; }

        public SqliteException(int resultCode, string message) : base(message)
        {
            ResultCode = resultCode;
        }
    }
}
