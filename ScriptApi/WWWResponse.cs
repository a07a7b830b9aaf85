using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace KyvexEngine
{
    // The parts of a download computed in script code: the response headers
    // as a dictionary, the body as text in the charset the server named, the
    // audio clip overloads' defaults, and URL unescaping.
    public sealed partial class WWW
    {
        const string kStatusLinePrefix = "HTTP";
        const string kStatusKey = "STATUS";
        const string kNotDoneMessage = "WWW is not ready downloading yet";

        // Parsed anew on every read; names upper-cased, the status line under "STATUS".
        public Dictionary<string, string> responseHeaders
        {
            get
            {
                if (!isDone)
                    throw new KyvexException(kNotDoneMessage);
                return ParseHTTPHeaderString(responseHeadersString);
            }
        }

        // The body decoded in the Content-Type's charset (UTF-8 when it names none).
        public string text
        {
            get
            {
                if (!isDone)
                    throw new KyvexException(kNotDoneMessage);
                byte[] body = bytes;
                return GetTextEncoder().GetString(body, 0, body.Length);
            }
        }

        public static Encoding DefaultEncoding { get { return Encoding.ASCII; } }

        // A line without ": " is skipped; a repeated name keeps its last value.
        internal static Dictionary<string, string> ParseHTTPHeaderString(string input)
        {
            if (input == null)
                throw new ArgumentException("input was null to ParseHTTPHeaderString");
            var headers = new Dictionary<string, string>();
            var reader = new StringReader(input);
            bool first = true;
            for (string line = reader.ReadLine(); line != null; line = reader.ReadLine())
            {
                if (first && line.StartsWith(kStatusLinePrefix, StringComparison.Ordinal))
                {
                    headers[kStatusKey] = line;
                    first = false;
                    continue;
                }
                first = false;
                int separator = line.IndexOf(": ", StringComparison.Ordinal);
                if (separator == -1)
                    continue;
                headers[line.Substring(0, separator).ToUpperInvariant()] = line.Substring(separator + 2);
            }
            return headers;
        }

        Encoding GetTextEncoder()
        {
            string contentType;
            if (!responseHeaders.TryGetValue("CONTENT-TYPE", out contentType))
                return Encoding.UTF8;
            int charset = contentType.IndexOf("charset", StringComparison.OrdinalIgnoreCase);
            if (charset == -1)
                return Encoding.UTF8;
            int equals = contentType.IndexOf('=', charset);
            if (equals == -1)
                return Encoding.UTF8;
            string name = contentType.Substring(equals + 1).Trim().Trim('\'', '"').Trim();
            int semicolon = name.IndexOf(';');
            if (semicolon > -1)
                name = name.Substring(0, semicolon);
            try
            {
                return Encoding.GetEncoding(name);
            }
            catch (Exception)
            {
                Debug.Log("Unsupported encoding: '" + name + "'");
                return Encoding.UTF8;
            }
        }

        public AudioClip GetAudioClip(bool threeD) { return GetAudioClipInternal(threeD, false, false, AudioType.Unknown); }
        public AudioClip GetAudioClip(bool threeD, bool stream) { return GetAudioClipInternal(threeD, stream, false, AudioType.Unknown); }
        public AudioClip GetAudioClip(bool threeD, [ParameterDefault("false")] bool stream, [ParameterDefault("AudioType.Unknown")] AudioType audioType) { return GetAudioClipInternal(threeD, stream, false, audioType); }

        public static string UnEscapeURL(string s) { return UnEscapeURL(s, Encoding.UTF8); }

        // Text without '%' or '+' comes back as the same instance.
        public static string UnEscapeURL(string s, [ParameterDefault("System.Text.Encoding.UTF8")] Encoding e)
        {
            if (s == null)
                return null;
            if (s.IndexOf('%') == -1 && s.IndexOf('+') == -1)
                return s;
            return WWWUrlCodec.URLDecode(s, e);
        }
    }

    // URL decoding over bytes: '+' is a space, "%hh" one byte; an escape with
    // a byte that is no hex digit decodes to '?'.
    internal static class WWWUrlCodec
    {
        static readonly byte s_UrlEscapeChar;
        static readonly byte s_UrlSpace;

        static WWWUrlCodec()
        {
            s_UrlEscapeChar = (byte)'%';
            s_UrlSpace = (byte)'+';
        }

        // The text is turned into bytes with the same encoding that decodes
        // the result, so characters outside ASCII come back as they were.
        public static string URLDecode(string toEscape, Encoding e)
        {
            byte[] decoded = Decode(e.GetBytes(toEscape));
            return e.GetString(decoded);
        }

        // A '%' with fewer than two bytes after it is kept as it is.
        public static byte[] Decode(byte[] input)
        {
            var output = new MemoryStream(input.Length);
            for (int i = 0; i < input.Length; ++i)
            {
                byte b = input[i];
                if (b == s_UrlSpace)
                {
                    output.WriteByte(32);
                }
                else if (b == s_UrlEscapeChar && i + 2 < input.Length)
                {
                    output.WriteByte(Hex2Byte(input, i + 1));
                    i += 2;
                }
                else
                {
                    output.WriteByte(b);
                }
            }
            return output.ToArray();
        }

        static byte Hex2Byte(byte[] input, int offset)
        {
            byte result = 0;
            for (int i = offset; i < offset + 2; ++i)
            {
                int digit = input[i];
                if (digit >= '0' && digit <= '9')
                    digit -= '0';
                else if (digit >= 'A' && digit <= 'F')
                    digit -= 'A' - 10;
                else if (digit >= 'a' && digit <= 'f')
                    digit -= 'a' - 10;
                if (digit > 15)
                    return 63;
                result = (byte)(result * 16 + digit);
            }
            return result;
        }
    }
}
