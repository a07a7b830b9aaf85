using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;

namespace KyvexApp.Json
{
    // Members by exact key, in insertion order while nothing is removed; a
    // replaced member keeps its place. A missing key reads as a placeholder
    // that adds the member when written through.
    public sealed class JsonObjectNode : JsonNode, IEnumerable<KeyValuePair<string, JsonNode>>
    {
        readonly Dictionary<string, JsonNode> m_Members = new Dictionary<string, JsonNode>(StringComparer.Ordinal);

        public override JsonNode this[string key]
        {
            get
            {
                JsonNode member;
                return m_Members.TryGetValue(key, out member) ? member : new JsonPendingNode(this, key);
            }
            set { m_Members[key] = value; }
        }

        public override JsonNode this[int index]
        {
            get { return InRange(index) ? m_Members.ElementAt(index).Value : null; }
            set
            {
                if (InRange(index))
                    m_Members[m_Members.ElementAt(index).Key] = value;
            }
        }

        // Without a key the node goes under a new GUID; a repeated key takes
        // the new node.
        public override void Add(string key, JsonNode node)
        {
            if (string.IsNullOrEmpty(key))
                key = Guid.NewGuid().ToString("D");
            m_Members[key] = node;
        }

        public override int Count { get { return m_Members.Count; } }

        public override JsonNode Remove(string key)
        {
            JsonNode member;
            if (!m_Members.TryGetValue(key, out member))
                return null;
            m_Members.Remove(key);
            return member;
        }

        public override JsonNode RemoveAt(int index)
        {
            return InRange(index) ? Remove(m_Members.ElementAt(index).Key) : null;
        }

        public override JsonNode Remove(JsonNode node)
        {
            foreach (KeyValuePair<string, JsonNode> member in m_Members)
            {
                if (ReferenceEquals(member.Value, node))
                {
                    m_Members.Remove(member.Key);
                    return node;
                }
            }
            return null;
        }

        public override IEnumerable<JsonNode> Children { get { return Nodes(); } }

        public IEnumerator<KeyValuePair<string, JsonNode>> GetEnumerator() { return Members().GetEnumerator(); }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

        public override string ToString()
        {
            var text = new StringBuilder(AppTexts.JsonObjectOpening);
            foreach (KeyValuePair<string, JsonNode> member in m_Members)
            {
                if (text.Length > 2)
                    text.Append(AppTexts.JsonSeparator);
                text.Append(AppTexts.JsonQuote).Append(EscapeText(member.Key)).Append(AppTexts.JsonCompactJoiner)
                    .Append(member.Value.ToString());
            }
            return text.Append(AppTexts.JsonObjectClosing).ToString();
        }

        public override string ToIndentedText(string prefix)
        {
            string inner = prefix + AppTexts.JsonIndentStep;
            var text = new StringBuilder(AppTexts.JsonIndentedObjectOpening);
            foreach (KeyValuePair<string, JsonNode> member in m_Members)
            {
                if (text.Length > 3)
                    text.Append(AppTexts.JsonSeparator);
                text.Append(AppTexts.JsonLineBreak).Append(inner).Append(AppTexts.JsonQuote)
                    .Append(EscapeText(member.Key)).Append(AppTexts.JsonIndentedJoiner)
                    .Append(member.Value.ToIndentedText(inner));
            }
            return text.Append(AppTexts.JsonLineBreak).Append(prefix).Append(AppTexts.JsonObjectClosing).ToString();
        }

        // Keys are escaped, so the text is valid JSON whatever they hold.
        public override string ToJsonText(int depth)
        {
            string pad = new string(' ', 2 * (depth + 1));
            var text = new StringBuilder(AppTexts.JsonIndentedObjectOpening);
            foreach (KeyValuePair<string, JsonNode> member in m_Members)
            {
                if (text.Length > 3)
                    text.Append(AppTexts.JsonSeparator);
                text.Append(AppTexts.JsonLineBreak).Append(pad)
                    .AppendFormat(AppTexts.JsonMemberFormat, EscapeText(member.Key), member.Value.ToJsonText(depth + 1));
            }
            return text.Append(AppTexts.JsonLineBreak).Append(pad).Append(AppTexts.JsonObjectClosing).ToString();
        }

        public override void WriteBinary(BinaryWriter writer)
        {
            writer.Write((byte)JsonValueKind.Object);
            writer.Write(m_Members.Count);
            foreach (KeyValuePair<string, JsonNode> member in m_Members)
            {
                writer.Write(member.Key);
                member.Value.WriteBinary(writer);
            }
        }

        bool InRange(int index) { return index >= 0 && index < m_Members.Count; }

        // Lazy over the live members: a change to them fails the next step.
        IEnumerable<KeyValuePair<string, JsonNode>> Members()
        {
            foreach (KeyValuePair<string, JsonNode> member in m_Members)
                yield return member;
        }

        IEnumerable<JsonNode> Nodes()
        {
            foreach (JsonNode node in m_Members.Values)
                yield return node;
        }
    }
}
