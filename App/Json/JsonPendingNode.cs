using System;
using System.Text;

namespace KyvexApp.Json
{
    // A member that does not exist yet, handed out by a read of a missing key
    // or index; never stored in a tree. The first write through it, typed
    // read, AsArrayNode or AsObjectNode adds a real node to its parent (under
    // its key, or appended when it was reached by index); a placeholder read
    // from a placeholder materialises its parent first. It materialises once:
    // a second attempt raises InvalidOperationException.
    public sealed class JsonPendingNode : JsonNode
    {
        JsonNode m_Parent;
        readonly string m_Key;

        public JsonPendingNode(JsonNode parent, string key)
        {
            m_Parent = parent;
            m_Key = key;
        }

        public override JsonNode this[int index]
        {
            get { return new JsonPendingNode(this, null); }
            set
            {
                var array = new JsonArrayNode();
                array.Add(value);
                Materialise(array);
            }
        }

        public override JsonNode this[string key]
        {
            get { return new JsonPendingNode(this, key); }
            set
            {
                var obj = new JsonObjectNode();
                obj.Add(key, value);
                Materialise(obj);
            }
        }

        public override void Add(JsonNode node)
        {
            var array = new JsonArrayNode();
            array.Add(node);
            Materialise(array);
        }

        public override void Add(string key, JsonNode node)
        {
            var obj = new JsonObjectNode();
            obj.Add(key, node);
            Materialise(obj);
        }

        public override int IntValue
        {
            get { Materialise(new JsonValueNode(0)); return 0; }
            set { Materialise(new JsonValueNode(value)); }
        }

        public override float FloatValue
        {
            get { Materialise(new JsonValueNode(0f)); return 0f; }
            set { Materialise(new JsonValueNode(value)); }
        }

        public override double DoubleValue
        {
            get { Materialise(new JsonValueNode(0.0)); return 0.0; }
            set { Materialise(new JsonValueNode(value)); }
        }

        public override bool BoolValue
        {
            get { Materialise(new JsonValueNode(false)); return false; }
            set { Materialise(new JsonValueNode(value)); }
        }

        public override JsonArrayNode AsArrayNode
        {
            get
            {
                var array = new JsonArrayNode();
                Materialise(array);
                return array;
            }
        }

        public override JsonObjectNode AsObjectNode
        {
            get
            {
                var obj = new JsonObjectNode();
                Materialise(obj);
                return obj;
            }
        }

        // A placeholder writes no text.
        internal override void AppendCompact(StringBuilder text, int nesting) { }

        internal override void AppendIndented(StringBuilder text, string prefix, int nesting) { }

        internal override void AppendJson(StringBuilder text, int depth, int nesting) { }

        void Materialise(JsonNode node)
        {
            if ((object)m_Parent == null)
                throw new InvalidOperationException(AppTexts.JsonPendingUsed);
            JsonNode parent = m_Parent;
            m_Parent = null;
            if (m_Key == null)
                parent.Add(node);
            else
                parent.Add(m_Key, node);
        }
    }
}
