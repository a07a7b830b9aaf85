using System;

namespace KyvexEngine
{
    // The source text of a parameter's default value on an engine API
    // method ("Mathf.Infinity", "DefaultRaycastLayers", ...).
    [AttributeUsage(AttributeTargets.Parameter)]
    public class ParameterDefaultAttribute : Attribute
    {
        readonly string m_Value;

        public ParameterDefaultAttribute(string value) { m_Value = value; }

        public string Value { get { return m_Value; } }

        public override bool Equals(object obj)
        {
            ParameterDefaultAttribute other = obj as ParameterDefaultAttribute;
            if (other == null)
                return false;
            if (m_Value == null)
                return other.Value == null;
            return m_Value.Equals(other.Value);
        }

        public override int GetHashCode()
        {
            return m_Value == null ? base.GetHashCode() : m_Value.GetHashCode();
        }
    }

    // Marks a declaration of the engine API itself.
    public class DeclarationMarkerAttribute : Attribute {}

    // How a method's result type follows from its arguments.
    public enum ResultTypeRule
    {
        Exact = 0,
        FromArgumentType = 1,
        FromArgumentArrayElement = 2,
        FromTypeParameter = 3
    }

    // The rule, as text, by which a method's result type is derived.
    public class ResultTypeRuleAttribute : Attribute
    {
        readonly string m_Rule;

        public ResultTypeRuleAttribute(string rule) { m_Rule = rule; }
        public ResultTypeRuleAttribute(ResultTypeRule rule) { m_Rule = rule.ToString(); }

        public override string ToString() { return m_Rule; }
    }

    // The base of field-option attributes; it has no fields of its own.
    public class FieldOptionAttribute : Attribute {}

    // An integer option of a field (read by authoring tools only).
    public class IntegerOptionAttribute : FieldOptionAttribute
    {
        int m_Value;

        public IntegerOptionAttribute() { m_Value = 0; }

        public int value { get { return m_Value; } set { m_Value = value; } }
    }
}
