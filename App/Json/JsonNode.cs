using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace KyvexApp.Json
{
    // A node of the app's lenient JSON tree: an array, an object, a value or a
    // placeholder for a member that does not exist yet (JsonPendingNode).
    // Reads never fail: a missing member is a placeholder that reads as empty
    // and becomes a real member once written through. Numbers are read and
    // written in the invariant culture, whatever the device's culture is.
    // Children are shared references. A tree is used by one thread at a time.
    public abstract class JsonNode
    {
        public virtual void Add(string key, JsonNode node)
        {
        }

        public virtual JsonNode this[int index]
        {
            get { return null; }
            set { }
        }

        public virtual JsonNode this[string key]
        {
            get { return null; }
            set { }
        }

        public virtual string Value
        {
            get { return ""; }
            set { }
        }

        public virtual int Count { get { return 0; } }

        public virtual void Add(JsonNode node) { Add("", node); }

        public virtual JsonNode Remove(string key) { return null; }

        public virtual JsonNode RemoveAt(int index) { return null; }

        public virtual JsonNode Remove(JsonNode node) { return node; }

        public virtual IEnumerable<JsonNode> Children { get { yield break; } }

        // The most arrays and objects the text and binary forms write or read
        // nested in one another. Deeper (a tree that holds itself among them),
        // they raise InvalidDataException naming the limit: each level takes
        // a frame of the writer's or reader's stack.
        public const int MaxDepth = 512;

        // The indented form, each line after the first starting with the prefix.
        public string ToIndentedText(string prefix)
        {
            var text = new StringBuilder();
            AppendIndented(text, prefix, 0);
            return text.ToString();
        }

        // Valid JSON text, indented as if `depth` levels deep.
        public string ToJsonText(int depth)
        {
            var text = new StringBuilder();
            AppendJson(text, depth, 0);
            return text.ToString();
        }

        public sealed override string ToString()
        {
            var text = new StringBuilder();
            AppendCompact(text, 0);
            return text.ToString();
        }

        // Each form appends its text to one builder; `nesting` counts the
        // arrays and objects around the node.
        internal virtual void AppendCompact(StringBuilder text, int nesting) { text.Append(AppTexts.JsonNodePlaceholder); }

        internal virtual void AppendIndented(StringBuilder text, string prefix, int nesting)
        {
            text.Append(AppTexts.JsonNodePlaceholder);
        }

        internal virtual void AppendJson(StringBuilder text, int depth, int nesting)
        {
            text.Append(AppTexts.JsonNodePlaceholder);
        }

        // Raises when an array or object at this nesting would pass MaxDepth.
        internal static void CheckNesting(int nesting)
        {
            if (nesting >= MaxDepth)
                throw new InvalidDataException(string.Format(CultureInfo.InvariantCulture, AppTexts.JsonTooDeep, MaxDepth));
        }

        // The compact text form: values quoted, no white space.
        public string ToCompactText() { return ToString(); }

        public virtual JsonValueKind Kind { get; set; }

        public virtual int IntValue
        {
            get
            {
                int value;
                return int.TryParse(Value, NumberStyles.Integer, CultureInfo.InvariantCulture, out value) ? value : 0;
            }
            set
            {
                Value = value.ToString(CultureInfo.InvariantCulture);
                Kind = JsonValueKind.Int;
            }
        }

        public virtual float FloatValue
        {
            get
            {
                float value;
                return float.TryParse(Value, NumberStyles.Any, CultureInfo.InvariantCulture, out value) ? value : 0f;
            }
            set
            {
                Value = value.ToString(CultureInfo.InvariantCulture);
                Kind = JsonValueKind.Float;
            }
        }

        public virtual double DoubleValue
        {
            get
            {
                double value;
                return ParseDouble(Value, out value) ? value : 0.0;
            }
            set
            {
                Value = value.ToString(CultureInfo.InvariantCulture);
                Kind = JsonValueKind.Double;
            }
        }

        // A boolean word when the text is one, else whether the text is not empty.
        public virtual bool BoolValue
        {
            get
            {
                bool value;
                return bool.TryParse(Value, out value) ? value : Value.Length > 0;
            }
            set
            {
                Value = value ? AppTexts.JsonTrue : AppTexts.JsonFalse;
                Kind = JsonValueKind.Bool;
            }
        }

        public virtual JsonArrayNode AsArrayNode { get { return this as JsonArrayNode; } }

        public virtual JsonObjectNode AsObjectNode { get { return this as JsonObjectNode; } }

        public void WriteBinary(BinaryWriter writer) { WriteBinary(writer, 0); }

        internal virtual void WriteBinary(BinaryWriter writer, int nesting)
        {
        }

        // The root of the text's tree (null without any bracket); raises
        // JsonParseException on text it cannot read.
        public static JsonNode Parse(string text) { return JsonParser.Parse(text); }

        public static JsonNode FromText(string text) { return new JsonValueNode(text); }

        // Null for no node and for a placeholder, else the node's text.
        public static string ToText(JsonNode node)
        {
            return node == null ? null : node.Value;
        }

        public static implicit operator JsonNode(string text) { return FromText(text); }

        public static implicit operator string(JsonNode node) { return ToText(node); }

        // A placeholder equals no node; otherwise nodes are equal when they
        // are the same node.
        public static bool operator ==(JsonNode node, object other)
        {
            bool nodeIsNone = (object)node == null || node is JsonPendingNode;
            bool otherIsNone = other == null || other is JsonPendingNode;
            if (nodeIsNone || otherIsNone)
                return nodeIsNone && otherIsNone;
            return ReferenceEquals(node, other);
        }

        public static bool operator !=(JsonNode node, object other) { return !(node == other); }

        public override bool Equals(object other) { return this == other; }

        public override int GetHashCode() { return RuntimeHelpers.GetHashCode(this); }

        // The text with JSON's two-character escapes for backspace, tab, line
        // feed, form feed, carriage return, quote and backslash; every other
        // character is copied as it is.
        public static string EscapeText(string text)
        {
            var escaped = new StringBuilder(text.Length);
            foreach (char c in text)
            {
                switch (c)
                {
                    case '\b': escaped.Append("\\b"); break;
                    case '\t': escaped.Append("\\t"); break;
                    case '\n': escaped.Append("\\n"); break;
                    case '\f': escaped.Append("\\f"); break;
                    case '\r': escaped.Append("\\r"); break;
                    case '"': escaped.Append("\\\""); break;
                    case '\\': escaped.Append("\\\\"); break;
                    default: escaped.Append(c); break;
                }
            }
            return escaped.ToString();
        }

        // A number of any style in the invariant culture.
        internal static bool ParseDouble(string text, out double value)
        {
            return double.TryParse(text, NumberStyles.Any, CultureInfo.InvariantCulture, out value);
        }

        // The binary form: tag bytes, little-endian numbers, texts as UTF-8
        // with a 7-bit-group length.
        public static JsonNode ReadBinary(BinaryReader reader) { return ReadBinary(reader, 0); }

        static JsonNode ReadBinary(BinaryReader reader, int nesting)
        {
            byte tag = reader.ReadByte();
            switch ((JsonValueKind)tag)
            {
                case JsonValueKind.Array:
                {
                    CheckNesting(nesting);
                    var array = new JsonArrayNode();
                    int count = reader.ReadInt32();
                    for (int i = 0; i < count; i++)
                        array.Add(ReadBinary(reader, nesting + 1));
                    return array;
                }
                case JsonValueKind.Object:
                {
                    CheckNesting(nesting);
                    var obj = new JsonObjectNode();
                    int count = reader.ReadInt32();
                    for (int i = 0; i < count; i++)
                    {
                        string key = reader.ReadString();
                        obj.Add(key, ReadBinary(reader, nesting + 1));
                    }
                    return obj;
                }
                case JsonValueKind.Text: return new JsonValueNode(reader.ReadString());
                case JsonValueKind.Int: return new JsonValueNode(reader.ReadInt32());
                case JsonValueKind.Double: return new JsonValueNode(reader.ReadDouble());
                case JsonValueKind.Bool: return new JsonValueNode(reader.ReadBoolean());
                case JsonValueKind.Float: return new JsonValueNode(reader.ReadSingle());
                default: throw new InvalidDataException(AppTexts.JsonUnknownTag + tag.ToString(CultureInfo.InvariantCulture));
            }
        }

        public void SaveBinary(Stream stream)
        {
            var writer = new BinaryWriter(stream);
            WriteBinary(writer);
            writer.Flush();
        }

        public string SaveBinaryBase64()
        {
            using (var memory = new MemoryStream())
            {
                SaveBinary(memory);
                return Convert.ToBase64String(memory.ToArray());
            }
        }

        public static JsonNode LoadBinary(Stream stream)
        {
            using (var reader = new BinaryReader(stream))
                return ReadBinary(reader);
        }

        public static JsonNode LoadBinaryFile(string path)
        {
            using (FileStream file = File.OpenRead(path))
                return LoadBinary(file);
        }

        public static JsonNode LoadBinaryBase64(string text)
        {
            return LoadBinary(new MemoryStream(Convert.FromBase64String(text)));
        }

        // The compressed forms are not available on this platform.
        public void SaveCompressed(Stream stream) { throw Uncompressed(); }

        public void SaveCompressedFile(string path) { throw Uncompressed(); }

        public string SaveCompressedBase64() { throw Uncompressed(); }

        public static JsonNode LoadCompressed(Stream stream) { throw Uncompressed(); }

        public static JsonNode LoadCompressedFile(string path) { throw Uncompressed(); }

        public static JsonNode LoadCompressedBase64(string text) { throw Uncompressed(); }

        static NotSupportedException Uncompressed() { return new NotSupportedException(AppTexts.JsonNoCompression); }
    }
}
