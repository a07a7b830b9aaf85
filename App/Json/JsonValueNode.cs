using System;
using System.IO;
using System.Text;

namespace KyvexApp.Json
{
    // A value: its text and how the text was produced (Kind).
    public sealed class JsonValueNode : JsonNode
    {
        string m_Value = "";

        public JsonValueNode(string text) { Value = text; }

        public JsonValueNode(int value) { IntValue = value; }

        public JsonValueNode(float value) { FloatValue = value; }

        public JsonValueNode(double value) { DoubleValue = value; }

        public JsonValueNode(bool value) { BoolValue = value; }

        public override string Value
        {
            get { return m_Value; }
            set
            {
                m_Value = value;
                Kind = JsonValueKind.Text;
            }
        }

        internal override void AppendCompact(StringBuilder text, int nesting)
        {
            text.Append(AppTexts.JsonQuote).Append(EscapeText(m_Value)).Append(AppTexts.JsonQuote);
        }

        internal override void AppendIndented(StringBuilder text, string prefix, int nesting)
        {
            AppendCompact(text, nesting);
        }

        // Numbers and booleans unquoted, texts quoted and escaped.
        internal override void AppendJson(StringBuilder text, int depth, int nesting)
        {
            switch (Kind)
            {
                case JsonValueKind.Int:
                case JsonValueKind.Float:
                case JsonValueKind.Double:
                case JsonValueKind.Bool:
                    text.Append(m_Value);
                    break;
                case JsonValueKind.Text:
                    AppendCompact(text, nesting);
                    break;
                default:
                    throw new InvalidOperationException(AppTexts.JsonUnwritableKind + Kind);
            }
        }

        // A text stays a text. A typed value takes the narrowest tag that
        // gives its text back exactly: integer, float (only when the float
        // holds the same number as the double), double, boolean, else text.
        internal override void WriteBinary(BinaryWriter writer, int nesting)
        {
            if (Kind != JsonValueKind.Text)
            {
                if (new JsonValueNode(IntValue).Value == m_Value)
                {
                    writer.Write((byte)JsonValueKind.Int);
                    writer.Write(IntValue);
                    return;
                }
                if (new JsonValueNode(FloatValue).Value == m_Value && (double)FloatValue == DoubleValue)
                {
                    writer.Write((byte)JsonValueKind.Float);
                    writer.Write(FloatValue);
                    return;
                }
                if (new JsonValueNode(DoubleValue).Value == m_Value)
                {
                    writer.Write((byte)JsonValueKind.Double);
                    writer.Write(DoubleValue);
                    return;
                }
                if (new JsonValueNode(BoolValue).Value == m_Value)
                {
                    writer.Write((byte)JsonValueKind.Bool);
                    writer.Write(BoolValue);
                    return;
                }
            }
            writer.Write((byte)JsonValueKind.Text);
            writer.Write(m_Value);
        }
    }
}
