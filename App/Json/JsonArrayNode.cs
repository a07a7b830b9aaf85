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

        internal override void AppendCompact(StringBuilder text, int nesting)
        {
            CheckNesting(nesting);
            text.Append(AppTexts.JsonArrayOpening);
            for (int i = 0; i < m_Elements.Count; i++)
            {
                if (i > 0)
                    text.Append(AppTexts.JsonSeparator);
                m_Elements[i].AppendCompact(text, nesting + 1);
            }
            text.Append(AppTexts.JsonArrayClosing);
        }

        internal override void AppendIndented(StringBuilder text, string prefix, int nesting)
        {
            CheckNesting(nesting);
            string inner = prefix + AppTexts.JsonIndentStep;
            text.Append(AppTexts.JsonArrayOpening);
            for (int i = 0; i < m_Elements.Count; i++)
            {
                if (i > 0)
                    text.Append(AppTexts.JsonSeparator);
                text.Append(AppTexts.JsonLineBreak).Append(inner);
                m_Elements[i].AppendIndented(text, inner, nesting + 1);
            }
            text.Append(AppTexts.JsonLineBreak).Append(prefix).Append(AppTexts.JsonArrayClosing);
        }

        internal override void AppendJson(StringBuilder text, int depth, int nesting)
        {
            CheckNesting(nesting);
            string pad = new string(' ', 2 * (depth + 1));
            text.Append(AppTexts.JsonArrayOpening);
            for (int i = 0; i < m_Elements.Count; i++)
            {
                if (i > 0)
                    text.Append(AppTexts.JsonSeparator);
                text.Append(AppTexts.JsonLineBreak).Append(pad);
                m_Elements[i].AppendJson(text, depth + 1, nesting + 1);
            }
            text.Append(AppTexts.JsonLineBreak).Append(pad).Append(AppTexts.JsonArrayClosing);
        }

        internal override void WriteBinary(BinaryWriter writer, int nesting)
        {
            CheckNesting(nesting);
            writer.Write((byte)JsonValueKind.Array);
            writer.Write(m_Elements.Count);
            foreach (JsonNode element in m_Elements)
                element.WriteBinary(writer, nesting + 1);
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
