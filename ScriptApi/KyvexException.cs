using System;
using System.Runtime.Serialization;

namespace KyvexEngine
{
    // Raised by the script API and by engine bindings when a script breaks an
    // engine rule. Carries the result code of an invalid pointer.
    [Serializable]
    public class KyvexException : SystemException
    {
        const int kResult = unchecked((int)0x80004003);

        public KyvexException() : base("A Kyvex Runtime error occurred!") { HResult = kResult; }
        public KyvexException(string message) : base(message) { HResult = kResult; }
        public KyvexException(string message, Exception innerException) : base(message, innerException) { HResult = kResult; }
        protected KyvexException(SerializationInfo info, StreamingContext context) : base(info, context) {}
    }
}
