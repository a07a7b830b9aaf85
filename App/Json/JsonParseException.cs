using System;

namespace KyvexApp.Json
{
    // A JSON text the lenient parser cannot build a tree from; nothing of the
    // partial tree is handed out.
    public sealed class JsonParseException : Exception
    {
        public JsonParseException(string message) : base(message)
        {
        }
    }
}
