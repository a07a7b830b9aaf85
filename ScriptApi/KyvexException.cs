using System;

namespace KyvexEngine
{
    // Raised by engine bindings when a script breaks an engine rule.
    [Serializable]
    public class KyvexException : SystemException
    {
        public KyvexException() : base("A Kyvex Runtime error occurred!") {}
        public KyvexException(string message) : base(message) {}
        public KyvexException(string message, Exception innerException) : base(message, innerException) {}
    }
}
