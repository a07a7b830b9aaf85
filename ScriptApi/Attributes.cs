using System;
using System.Collections.Generic;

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

    // On an OnRenderImage method: the camera runs the effect after the opaque
    // geometry, before the transparent geometry.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute {}

    // On an OnRenderImage method: the effect turns the camera's high-dynamic-
    // range image into a low-dynamic-range one, so the effects after it get
    // an LDR source.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute {}

    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }

    // Components that must be on the game object before a script of the
    // class is added; up to three per attribute, unused ones null.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequiredComponentAttribute : Attribute
    {
        public Type requiredType0;
        public Type requiredType1;
        public Type requiredType2;

        public RequiredComponentAttribute(Type requiredComponent) { requiredType0 = requiredComponent; }
        public RequiredComponentAttribute(Type requiredComponent, Type requiredComponent2) { requiredType0 = requiredComponent; requiredType1 = requiredComponent2; }
        public RequiredComponentAttribute(Type requiredComponent, Type requiredComponent2, Type requiredComponent3) { requiredType0 = requiredComponent; requiredType1 = requiredComponent2; requiredType2 = requiredComponent3; }
    }

    // A game object may hold only one component of the class (or of a class
    // derived from it).
    [AttributeUsage(AttributeTargets.Class, Inherited = false)]
    public sealed class SingleInstanceAttribute : Attribute {}

    // The script's messages also run outside play mode.
    [AttributeUsage(AttributeTargets.Class, Inherited = false)]
    public sealed class EditModeScriptAttribute : Attribute {}

    // Where authoring tools list the component: a menu path and its order there.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = false)]
    public sealed class ComponentMenuAttribute : Attribute
    {
        public readonly string menuPath;
        public readonly int menuOrder;

        public ComponentMenuAttribute(string menuPath) { this.menuPath = menuPath; menuOrder = 0; }
        public ComponentMenuAttribute(string menuPath, int order) { this.menuPath = menuPath; menuOrder = order; }
    }

    // A numeric tag on a class; 1 unless the named argument says otherwise.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class NumericTagAttribute : Attribute
    {
        public int tagValue = 1;
    }

    // The engine asks these three walks by name when it prepares a script
    // class. Each reads a class's own attributes only, base by base, and stops
    // below MonoBehaviour.
    internal static class AttributeHelperEngine
    {
        // The required component types, most derived class first; the class
        // asked about, when it derives straight from MonoBehaviour and has one
        // attribute, gives the attribute's three slots as they are (nulls
        // included). Null when nothing is required.
        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> list = null;
            bool firstClass = true;
            for (; klass != null && klass != typeof(MonoBehaviour); firstClass = false)
            {
                var attrs = (RequiredComponentAttribute[])klass.GetCustomAttributes(typeof(RequiredComponentAttribute), false);
                Type baseType = klass.BaseType;
                foreach (RequiredComponentAttribute a in attrs)
                {
                    if (firstClass && attrs.Length == 1 && baseType == typeof(MonoBehaviour))
                        return new Type[] { a.requiredType0, a.requiredType1, a.requiredType2 };
                    if (list == null)
                        list = new List<Type>();
                    AddIfSet(list, a.requiredType0);
                    AddIfSet(list, a.requiredType1);
                    AddIfSet(list, a.requiredType2);
                }
                klass = baseType;
            }
            return list != null ? list.ToArray() : null;
        }

        // The most basic class below MonoBehaviour that carries the
        // single-instance attribute itself, or null.
        public static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            var stack = new Stack<Type>();
            for (; type != null && type != typeof(MonoBehaviour); type = type.BaseType)
                stack.Push(type);
            while (stack.Count > 0)
            {
                Type candidate = stack.Pop();
                if (candidate.GetCustomAttributes(typeof(SingleInstanceAttribute), false).Length != 0)
                    return candidate;
            }
            return null;
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
                if (klass.GetCustomAttributes(typeof(EditModeScriptAttribute), false).Length != 0)
                    return true;
            return false;
        }

        static void AddIfSet(List<Type> list, Type type)
        {
            if (type != null)
                list.Add(type);
        }
    }
}
