using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using Newtonsoft.Json;

namespace KyvexEngine.Analytics
{
    // The analytics client's JSON, over Json.NET. The tree it reads and
    // writes: maps (JsonMap when read; any string-keyed dictionary when
    // written, in its enumeration order), lists, texts, Booleans, null and
    // numbers. Reading gives every whole number as a 64-bit integer (one
    // beyond that range as a double), every other number as a double, and
    // keeps date-like texts as texts. Numbers are written and read in the
    // invariant culture, whatever the thread's culture. Text that is not
    // exactly one JSON value (or nests deeper than MaxDepth) reads as false,
    // never as an exception.
    public static class AnalyticsJson
    {
        public const int MaxDepth = 64;

        // The value's JSON text, on one line.
        public static string Write(object value)
        {
            var text = new StringWriter(CultureInfo.InvariantCulture);
            using (var writer = new JsonTextWriter(text))
            {
                writer.Formatting = Formatting.None;
                writer.Culture = CultureInfo.InvariantCulture;
                WriteValue(writer, value);
            }
            return text.ToString();
        }

        public static bool TryRead(string text, out object value)
        {
            value = null;
            if (string.IsNullOrEmpty(text))
                return false;
            try
            {
                using (var reader = new JsonTextReader(new StringReader(text)))
                {
                    reader.DateParseHandling = DateParseHandling.None;
                    reader.FloatParseHandling = FloatParseHandling.Double;
                    reader.Culture = CultureInfo.InvariantCulture;
                    reader.MaxDepth = MaxDepth;
                    if (!Next(reader))
                        return false;
                    value = ReadValue(reader);
                    if (Next(reader))
                    {
                        value = null;
                        return false;
                    }
                    return true;
                }
            }
            catch (Exception)
            {
                // Whatever the reader raised for the text: it is no JSON value.
                value = null;
                return false;
            }
        }

        // The next token that is not a comment; false at the end.
        static bool Next(JsonReader reader)
        {
            while (reader.Read())
            {
                if (reader.TokenType != JsonToken.Comment)
                    return true;
            }
            return false;
        }

        static void Expect(bool more)
        {
            if (!more)
                throw new JsonReaderException("the JSON text ends inside a value");
        }

        static object ReadValue(JsonReader reader)
        {
            switch (reader.TokenType)
            {
                case JsonToken.StartObject:
                {
                    var map = new JsonMap();
                    for (Expect(Next(reader)); reader.TokenType != JsonToken.EndObject; Expect(Next(reader)))
                    {
                        if (reader.TokenType != JsonToken.PropertyName)
                            throw new JsonReaderException("a member name was expected");
                        string key = (string)reader.Value;
                        Expect(Next(reader));
                        map[key] = ReadValue(reader);
                    }
                    return map;
                }
                case JsonToken.StartArray:
                {
                    var list = new List<object>();
                    for (Expect(Next(reader)); reader.TokenType != JsonToken.EndArray; Expect(Next(reader)))
                        list.Add(ReadValue(reader));
                    return list;
                }
                case JsonToken.Integer:
                    if (reader.Value is long)
                        return reader.Value;
                    return double.Parse(Convert.ToString(reader.Value, CultureInfo.InvariantCulture), CultureInfo.InvariantCulture);
                case JsonToken.Float:
                    return Convert.ToDouble(reader.Value, CultureInfo.InvariantCulture);
                case JsonToken.String:
                case JsonToken.Boolean:
                    return reader.Value;
                case JsonToken.Null:
                case JsonToken.Undefined:
                    return null;
                default:
                    throw new JsonReaderException("unexpected JSON token " + reader.TokenType);
            }
        }

        static void WriteValue(JsonWriter writer, object value)
        {
            if (value == null)
            {
                writer.WriteNull();
                return;
            }
            switch (Type.GetTypeCode(value.GetType()))
            {
                case TypeCode.String: writer.WriteValue((string)value); return;
                case TypeCode.Boolean: writer.WriteValue((bool)value); return;
                case TypeCode.Char: writer.WriteValue((char)value); return;
                case TypeCode.SByte: writer.WriteValue((sbyte)value); return;
                case TypeCode.Byte: writer.WriteValue((byte)value); return;
                case TypeCode.Int16: writer.WriteValue((short)value); return;
                case TypeCode.UInt16: writer.WriteValue((ushort)value); return;
                case TypeCode.Int32: writer.WriteValue((int)value); return;
                case TypeCode.UInt32: writer.WriteValue((uint)value); return;
                case TypeCode.Int64: writer.WriteValue((long)value); return;
                case TypeCode.UInt64: writer.WriteValue((ulong)value); return;
                case TypeCode.Single: writer.WriteValue((float)value); return;
                case TypeCode.Double: writer.WriteValue((double)value); return;
                case TypeCode.Decimal: writer.WriteValue((decimal)value); return;
            }
            var map = value as IEnumerable<KeyValuePair<string, object>>;
            if (map != null)
            {
                writer.WriteStartObject();
                foreach (KeyValuePair<string, object> entry in map)
                {
                    writer.WritePropertyName(entry.Key);
                    WriteValue(writer, entry.Value);
                }
                writer.WriteEndObject();
                return;
            }
            var dictionary = value as IDictionary;
            if (dictionary != null)
            {
                writer.WriteStartObject();
                foreach (DictionaryEntry entry in dictionary)
                {
                    writer.WritePropertyName(Convert.ToString(entry.Key, CultureInfo.InvariantCulture));
                    WriteValue(writer, entry.Value);
                }
                writer.WriteEndObject();
                return;
            }
            var list = value as IEnumerable;
            if (list != null)
            {
                writer.WriteStartArray();
                foreach (object element in list)
                    WriteValue(writer, element);
                writer.WriteEndArray();
                return;
            }
            writer.WriteValue(Convert.ToString(value, CultureInfo.InvariantCulture));
        }
    }
}
