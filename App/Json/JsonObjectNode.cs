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

        internal override void AppendCompact(StringBuilder text, int nesting)
        {
            CheckNesting(nesting);
            text.Append(AppTexts.JsonObjectOpening);
            bool first = true;
            foreach (KeyValuePair<string, JsonNode> member in m_Members)
            {
                if (!first)
                    text.Append(AppTexts.JsonSeparator);
                first = false;
                text.Append(AppTexts.JsonQuote).Append(EscapeText(member.Key)).Append(AppTexts.JsonCompactJoiner);
                member.Value.AppendCompact(text, nesting + 1);
            }
            text.Append(AppTexts.JsonObjectClosing);
        }

        internal override void AppendIndented(StringBuilder text, string prefix, int nesting)
        {
            CheckNesting(nesting);
            string inner = prefix + AppTexts.JsonIndentStep;
            text.Append(AppTexts.JsonIndentedObjectOpening);
            bool first = true;
            foreach (KeyValuePair<string, JsonNode> member in m_Members)
            {
                if (!first)
                    text.Append(AppTexts.JsonSeparator);
                first = false;
                text.Append(AppTexts.JsonLineBreak).Append(inner).Append(AppTexts.JsonQuote)
                    .Append(EscapeText(member.Key)).Append(AppTexts.JsonIndentedJoiner);
                member.Value.AppendIndented(text, inner, nesting + 1);
            }
            text.Append(AppTexts.JsonLineBreak).Append(prefix).Append(AppTexts.JsonObjectClosing);
        }

        // Keys are escaped, so the text is valid JSON whatever they hold.
        internal override void AppendJson(StringBuilder text, int depth, int nesting)
        {
            CheckNesting(nesting);
            string pad = new string(' ', 2 * (depth + 1));
            text.Append(AppTexts.JsonIndentedObjectOpening);
            bool first = true;
            foreach (KeyValuePair<string, JsonNode> member in m_Members)
            {
                if (!first)
                    text.Append(AppTexts.JsonSeparator);
                first = false;
                text.Append(AppTexts.JsonLineBreak).Append(pad).Append(AppTexts.JsonQuote)
                    .Append(EscapeText(member.Key)).Append(AppTexts.JsonMemberJoiner);
                member.Value.AppendJson(text, depth + 1, nesting + 1);
            }
            text.Append(AppTexts.JsonLineBreak).Append(pad).Append(AppTexts.JsonObjectClosing);
        }

        internal override void WriteBinary(BinaryWriter writer, int nesting)
        {
            CheckNesting(nesting);
            writer.Write((byte)JsonValueKind.Object);
            writer.Write(m_Members.Count);
            foreach (KeyValuePair<string, JsonNode> member in m_Members)
            {
                writer.Write(member.Key);
                member.Value.WriteBinary(writer, nesting + 1);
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
