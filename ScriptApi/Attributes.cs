using System;

// The attributes and interfaces by which script classes describe
// themselves to the engine, and the engine's walks over them.
namespace KyvexEngine
{
    [AttributeUsage(AttributeTargets.Field, Inherited = true)]
    public sealed class SerializeField : Attribute {}

    // Every private field of a class carrying it is serialized.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SerializePrivateVariables : Attribute {}

    // The field was stored under an older name.
    [AttributeUsage(AttributeTargets.Field, AllowMultiple = true)]
    public sealed class FormerlySerializedAsAttribute : Attribute
    {
        string m_oldName;
        public FormerlySerializedAsAttribute(string oldName) { m_oldName = oldName; }
        public string oldName { get { return m_oldName; } }
    }

    [AttributeUsage(AttributeTargets.Assembly)]
    public class AssemblyIsEditorAssembly : Attribute {}

    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SharedBetweenAnimatorsAttribute : Attribute {}

    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }

    internal class AttributeHelperEngine
    {
        public static Type GetParentTypeDisallowingMultipleInclusion(Type type) { return null; }
        public static Type[] GetRequiredComponents(Type klass) { return null; }
        public static bool CheckIsEditorScript(Type klass) { return false; }
    }
}
