using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace KyvexApp.Json
{
    // The lenient single-pass parser: it does not check the grammar, it
    // gathers characters into tokens and reacts to quotes, brackets, colons,
    // commas and escapes. White space outside quotes and raw line breaks
    // anywhere are dropped. What callers see: an empty string value is not
    // added; a member without a key holding a container is not attached; a
    // text without brackets gives null; with open containers at the end the
    // innermost is returned, with several top-level ones the last.
    static class JsonParser
    {
        public static JsonNode Parse(string text)
        {
            var open = new Stack<JsonNode>();
            JsonNode current = null;
            var token = new StringBuilder();
            string key = "";
            bool inQuotes = false;
            bool quoted = false;
            for (int i = 0; i < text.Length; i++)
            {
                char c = text[i];
                if (c == '"')
                {
                    inQuotes = !inQuotes;
                    quoted |= inQuotes;
                }
                else if (c == '\r' || c == '\n')
                {
                }
                else if (c == ' ' || c == '\t')
                {
                    if (inQuotes)
                        token.Append(c);
                }
                else if (c == '\\')
                {
                    i++;
                    if (inQuotes)
                        i = Escape(text, i, token);
                }
                else if (inQuotes)
                {
                    token.Append(c);
                }
                else if (c == '{' || c == '[')
                {
                    JsonNode container = c == '{' ? (JsonNode)new JsonObjectNode() : new JsonArrayNode();
                    open.Push(container);
                    if ((object)current != null)
                    {
                        string trimmed = key.Trim();
                        if (current is JsonArrayNode)
                            current.Add(container);
                        else if (trimmed.Length > 0)
                            current.Add(trimmed, container);
                    }
                    key = "";
                    token.Length = 0;
                    current = container;
                }
                else if (c == '}' || c == ']')
                {
                    if (open.Count == 0)
                        throw new JsonParseException(AppTexts.JsonTooManyClosing);
                    open.Pop();
                    if (token.Length > 0)
                    {
                        AddToken(current, key.Trim(), token.ToString(), quoted);
                        quoted = false;
                    }
                    key = "";
                    if (open.Count > 0)
                        current = open.Peek();
                    token.Length = 0;
                }
                else if (c == ':')
                {
                    key = token.ToString();
                    token.Length = 0;
                    quoted = false;
                }
                else if (c == ',')
                {
                    if (token.Length > 0)
                        AddToken(current, key, token.ToString(), quoted);
                    key = "";
                    token.Length = 0;
                    quoted = false;
                }
                else
                {
                    token.Append(c);
                }
            }
            if (inQuotes)
                throw new JsonParseException(AppTexts.JsonUnbalancedQuotes);
            return current;
        }

        // Appends the escape whose letter is at `at`; the index of its last character.
        static int Escape(string text, int at, StringBuilder token)
        {
            if (at >= text.Length)
                throw new JsonParseException(AppTexts.JsonEscapeAtEnd);
            switch (text[at])
            {
                case 'b': token.Append('\b'); return at;
                case 'f': token.Append('\f'); return at;
                case 'n': token.Append('\n'); return at;
                case 'r': token.Append('\r'); return at;
                case 't': token.Append('\t'); return at;
                case 'u': token.Append(CodeUnit(text, at + 1)); return at + 4;
                default: token.Append(text[at]); return at;
            }
        }

        // The UTF-16 code unit of the four hexadecimal digits from `at`.
        static char CodeUnit(string text, int at)
        {
            if (at + 4 > text.Length)
                throw new JsonParseException(AppTexts.JsonBadUnicodeEscape);
            string digits = text.Substring(at, 4);
            foreach (char digit in digits)
            {
                if (!System.Uri.IsHexDigit(digit))
                    throw new JsonParseException(AppTexts.JsonBadUnicodeEscape);
            }
            return (char)int.Parse(digits, NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture);
        }

        // A quoted token is a text; a bare one an integer, a number or a
        // boolean word, else the parse fails with the token as its message.
        static void AddToken(JsonNode container, string key, string token, bool quoted)
        {
            if ((object)container == null)
                throw new JsonParseException(AppTexts.JsonValueOutsideContainer);
            JsonNode node = quoted ? new JsonValueNode(token) : Bare(token);
            if (container is JsonArrayNode)
                container.Add(node);
            else
                container.Add(key, node);
        }

        static JsonNode Bare(string token)
        {
            int integer;
            if (int.TryParse(token, NumberStyles.Integer, CultureInfo.InvariantCulture, out integer))
                return new JsonValueNode(integer);
            double number;
            if (JsonNode.ParseDouble(token, out number))
                return new JsonValueNode(number);
            bool word;
            if (bool.TryParse(token, out word))
                return new JsonValueNode(word);
            throw new JsonParseException(token);
        }
    }
}
