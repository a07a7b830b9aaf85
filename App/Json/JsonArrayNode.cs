using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace KyvexApp.Json
{
    // An ordered, growable list of nodes. A read out of range gives a
    // placeholder; a write out of range (negative included) appends.
    public sealed class JsonArrayNode : JsonNode, IEnumerable<JsonNode>
    {
        readonly List<JsonNode> m_Elements = new List<JsonNode>();

        public override JsonNode this[int index]
        {
            get { return InRange(index) ? m_Elements[index] : new JsonPendingNode(this, null); }
            set
            {
                if (InRange(index))
                    m_Elements[index] = value;
                else
                    m_Elements.Add(value);
            }
        }

        // Arrays have no keys: a read is a placeholder, a write appends.
        public override JsonNode this[string key]
        {
            get { return new JsonPendingNode(this, null); }
            set { m_Elements.Add(value); }
        }

        public override void Add(string key, JsonNode node) { m_Elements.Add(node); }

        public override int Count { get { return m_Elements.Count; } }

        public override JsonNode RemoveAt(int index)
        {
            if (!InRange(index))
                return null;
            JsonNode removed = m_Elements[index];
            m_Elements.RemoveAt(index);
            return removed;
        }

        public override JsonNode Remove(JsonNode node)
        {
            int index = m_Elements.FindIndex(element => ReferenceEquals(element, node));
            if (index >= 0)
                m_Elements.RemoveAt(index);
            return node;
        }

        public override IEnumerable<JsonNode> Children { get { return Elements(); } }

        public IEnumerator<JsonNode> GetEnumerator() { return Elements().GetEnumerator(); }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

        public override string ToString()
        {
            var text = new StringBuilder(AppTexts.JsonArrayOpening);
            foreach (JsonNode element in m_Elements)
            {
                if (text.Length > 2)
                    text.Append(AppTexts.JsonSeparator);
                text.Append(element.ToString());
            }
            return text.Append(AppTexts.JsonArrayClosing).ToString();
        }

        public override string ToIndentedText(string prefix)
        {
            string inner = prefix + AppTexts.JsonIndentStep;
            var text = new StringBuilder(AppTexts.JsonArrayOpening);
            foreach (JsonNode element in m_Elements)
            {
                if (text.Length > 3)
                    text.Append(AppTexts.JsonSeparator);
                text.Append(AppTexts.JsonLineBreak).Append(inner).Append(element.ToIndentedText(inner));
            }
            return text.Append(AppTexts.JsonLineBreak).Append(prefix).Append(AppTexts.JsonArrayClosing).ToString();
        }

        public override string ToJsonText(int depth)
        {
            string pad = new string(' ', 2 * (depth + 1));
            var text = new StringBuilder(AppTexts.JsonArrayOpening);
            foreach (JsonNode element in m_Elements)
            {
                if (text.Length > 3)
                    text.Append(AppTexts.JsonSeparator);
                text.Append(AppTexts.JsonLineBreak).Append(pad).Append(element.ToJsonText(depth + 1));
            }
            return text.Append(AppTexts.JsonLineBreak).Append(pad).Append(AppTexts.JsonArrayClosing).ToString();
        }

        public override void WriteBinary(BinaryWriter writer)
        {
            writer.Write((byte)JsonValueKind.Array);
            writer.Write(m_Elements.Count);
            foreach (JsonNode element in m_Elements)
                element.WriteBinary(writer);
        }

        bool InRange(int index) { return index >= 0 && index < m_Elements.Count; }

        // Lazy over the live list: a change to it fails the next step.
        IEnumerable<JsonNode> Elements()
        {
            foreach (JsonNode element in m_Elements)
                yield return element;
        }
    }
}
