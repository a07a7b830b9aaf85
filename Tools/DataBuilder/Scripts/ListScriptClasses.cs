// Prints the classes of a script assembly that can have a MonoScript, one a
// line as "<namespace><TAB><class>", then <TAB>#<why> when no object's
// script can be of the class (an abstract one, one that is no MonoBehaviour
// or ScriptableObject), then <TAB><field> for each field the
// engine would read into an object of the class: the top-level, non-generic
// classes a compiler did not make. A field whose stored type the engine
// names by itself (a number, a text, an engine value such as Vector3, or an
// array or list of them) is followed by ":<stored type>" ("int", "Vector3f",
// "int[]"): the builder knows how those are stored; a field of a
// [Serializable] class or struct is followed by that record's members,
// named by their path ("stats.hp"). A field the engine's
// script serialization passes over for its type (an enum of another
// underlying type than int or byte, a class without [Serializable], ...) is
// followed by "!<why>" instead. Then <TAB>(<method>:<parameter types> for
// each instance method an event's stored call could name. The data builder runs it on the assembly its `scripts` line
// compiled (dependencies resolve beside the assembly) and refuses a script
// component's field that no stored field answers to, or that is described with
// a type the engine would not read into it.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;

static class ListScriptClasses
{
    static int Main(string[] arguments)
    {
        if (arguments.Length != 1)
        {
            Console.Error.WriteLine("usage: ListScriptClasses.exe <assembly>");
            return 2;
        }
        Type[] types;
        try
        {
            types = Assembly.LoadFrom(arguments[0]).GetTypes();
        }
        catch (ReflectionTypeLoadException e)
        {
            foreach (Exception problem in e.LoaderExceptions)
                Console.Error.WriteLine(problem.Message);
            return 1;
        }
        foreach (Type type in types.OrderBy(t => t.FullName, StringComparer.Ordinal))
        {
            if (type.IsClass && !type.IsNested && !type.IsGenericTypeDefinition && !type.Name.StartsWith("<"))
            {
                string unusable = WhyNoScript(type);
                Console.WriteLine((type.Namespace ?? "") + "\t" + type.Name +
                                  (unusable == null ? "" : "\t#" + unusable) +
                                  string.Concat(SerializedFieldNames(type).Select(name => "\t" + name)) +
                                  string.Concat(InstanceMethods(type).Select(method => "\t(" + method)));
            }
        }
        return 0;
    }

    // The instance methods, public or not, that an event's stored call can
    // name on an object of the type: those of the type and of its base
    // classes short of System.Object, each as "<name>:<parameter types>"
    // (full names, comma-separated; "Say:System.String", "Boom:").
    static IEnumerable<string> InstanceMethods(Type type)
    {
        const BindingFlags declared =
            BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
        var methods = new SortedSet<string>(StringComparer.Ordinal);
        for (Type level = type; level != null && level != typeof(object); level = level.BaseType)
            foreach (MethodInfo method in level.GetMethods(declared))
                if (!method.IsGenericMethodDefinition && method.Name.IndexOfAny(new[] {'<', '\t'}) < 0)
                    methods.Add(method.Name + ":" +
                                string.Join(",", method.GetParameters().Select(p => p.ParameterType.FullName ?? p.ParameterType.Name)));
        return methods;
    }

    // The names the engine's script serialization reads into an object of
    // the type (each with its stored type when known), its base classes' included: instance fields that are neither
    // read-only, [NonSerialized], delegates nor compiler-made, public or
    // marked [SerializeField] (any, in a class marked
    // [SerializePrivateVariables]); each with its [FormerlySerializedAs]
    // names, which the engine reads as well. A field of a [Serializable]
    // class or struct of the scripts has the stored type "{}" ("{}[]" for
    // an array or list of them) and is followed by the members the engine
    // reads into it, named by their path: "stats.hp", "slots[].weight".
    static IEnumerable<string> SerializedFieldNames(Type type)
    {
        var names = new SortedSet<string>(StringComparer.Ordinal);
        AddSerializedFields(type, "", 0, names);
        return names;
    }

    // The engine reads records nested this deep at most; deeper members are
    // left unchecked.
    const int RecordDepthLimit = 7;

    static void AddSerializedFields(Type type, string prefix, int depth, SortedSet<string> names)
    {
        const BindingFlags declared =
            BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
        for (Type level = type; level != null; level = level.BaseType)
        {
            bool privateToo = HasAttribute(level.GetCustomAttributesData(), "SerializePrivateVariables");
            foreach (FieldInfo field in level.GetFields(declared))
            {
                IList<CustomAttributeData> attributes = field.GetCustomAttributesData();
                if (field.IsInitOnly || field.IsNotSerialized || field.Name.IndexOfAny(new[] {'.', '<'}) >= 0 ||
                    typeof(MulticastDelegate).IsAssignableFrom(field.FieldType))
                    continue;
                if (!field.IsPublic && !privateToo && !HasAttribute(attributes, "SerializeField"))
                    continue;
                var fieldNames = new List<string> { field.Name };
                foreach (CustomAttributeData attribute in attributes)
                    if (attribute.AttributeType.Name == "FormerlySerializedAsAttribute" &&
                        attribute.ConstructorArguments.Count == 1 && attribute.ConstructorArguments[0].Value is string old)
                        fieldNames.Add(old);
                string skipped = WhyNotStored(field.FieldType, level);
                bool inArray = false;
                Type record = skipped == null ? ScriptRecord(field.FieldType, out inArray) : null;
                bool members = record != null && depth < RecordDepthLimit;
                string stored = members ? (inArray ? "{}[]" : "{}") : StoredTypeName(field.FieldType);
                string suffix = skipped != null ? "!" + skipped : stored == null ? "" : ":" + stored;
                foreach (string name in fieldNames)
                {
                    names.Add(prefix + name + suffix);
                    if (members)
                        AddSerializedFields(record, prefix + name + (inArray ? "[]." : "."), depth + 1, names);
                }
            }
        }
    }

    // The [Serializable] class or struct of the scripts a field of this type
    // holds (or, with `inArray`, holds an array or list of), else null.
    static Type ScriptRecord(Type type, out bool inArray)
    {
        inArray = type.IsArray || (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(List<>));
        Type value = type.IsArray ? type.GetElementType() : inArray ? type.GetGenericArguments()[0] : type;
        if (value.IsPrimitive || value.IsEnum || value == typeof(string) || EngineStored.Contains(value.FullName ?? "") ||
            IsEngineObject(value) || WhyNotStoredValue(value) != null)
            return null;
        return value;
    }

    // The engine's engine value types by their managed names, with the type
    // their stored form is named by.
    static readonly Dictionary<string, string> EngineValues = new Dictionary<string, string> {
        {"KyvexEngine.Vector2", "Vector2f"}, {"KyvexEngine.Vector3", "Vector3f"}, {"KyvexEngine.Vector4", "Vector4f"},
        {"KyvexEngine.Rect", "Rectf"}, {"KyvexEngine.Quaternion", "Quaternionf"}, {"KyvexEngine.Color", "ColorRGBA"},
    };

    // The type name the engine stores a field of this type under, for the
    // types whose stored form does not depend on the script: numbers (a
    // Boolean as UInt8, a character as UInt16, an enum as its int or byte),
    // texts, the engine's value types, references to engine objects as "&"
    // and the engine class they must be of ("&Transform"; "&MonoBehaviour"
    // for a script class) and one-dimensional arrays and lists of those
    // ("int[]", "&Camera[]"). Null for the others (records, curves), which
    // are not checked.
    static string StoredTypeName(Type type)
    {
        if (type.IsArray)
            return type.GetArrayRank() == 1 ? ElementStoredTypeName(type.GetElementType()) : null;
        if (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(List<>))
            return ElementStoredTypeName(type.GetGenericArguments()[0]);
        if (type.IsEnum)
        {
            Type underlying = Enum.GetUnderlyingType(type);
            return underlying == typeof(int) ? "int" : underlying == typeof(byte) ? "UInt8" : null;
        }
        switch (Type.GetTypeCode(type))
        {
            case TypeCode.Boolean: return "UInt8";
            case TypeCode.Char: return "UInt16";
            case TypeCode.SByte: return "SInt8";
            case TypeCode.Byte: return "UInt8";
            case TypeCode.Int16: return "SInt16";
            case TypeCode.UInt16: return "UInt16";
            case TypeCode.Int32: return "int";
            case TypeCode.UInt32: return "unsigned int";
            case TypeCode.Int64: return "SInt64";
            case TypeCode.UInt64: return "UInt64";
            case TypeCode.Single: return "float";
            case TypeCode.Double: return "double";
            case TypeCode.String: return "string";
        }
        if (IsEngineObject(type))
            return "&" + (IsScriptClass(type) ? "MonoBehaviour" : type.Name);
        string engineValue;
        return type.FullName != null && EngineValues.TryGetValue(type.FullName, out engineValue) ? engineValue : null;
    }

    static string ElementStoredTypeName(Type element)
    {
        if (element.IsArray || (element.IsGenericType && element.GetGenericTypeDefinition() == typeof(List<>)))
            return null;
        string stored = StoredTypeName(element);
        return stored == null ? null : stored + "[]";
    }

    // The engine's own types it stores by value or as a reference besides
    // numbers, texts and supported enums.
    static readonly HashSet<string> EngineStored = new HashSet<string> {
        "KyvexEngine.Vector2", "KyvexEngine.Vector3", "KyvexEngine.Vector4", "KyvexEngine.Rect",
        "KyvexEngine.Quaternion", "KyvexEngine.Matrix4x4", "KyvexEngine.Bounds", "KyvexEngine.Color",
        "KyvexEngine.Color32", "KyvexEngine.LayerMask", "KyvexEngine.AnimationCurve", "KyvexEngine.Gradient",
        "KyvexEngine.RectOffset", "KyvexEngine.GUIStyle",
    };

    // Why the engine's script serialization keeps no value of a field of
    // this type declared in `declaring` (null when it keeps one), as it
    // selects fields: numbers, texts, enums of int or byte, its own value
    // types, engine objects, one-dimensional arrays and lists of those, and
    // [Serializable] classes and structs of the scripts that are neither
    // abstract nor generic (arrays and lists of them too).
    static string WhyNotStored(Type type, Type declaring)
    {
        bool list = type.IsGenericType && type.GetGenericTypeDefinition() == typeof(List<>);
        if (type.IsArray || list)
        {
            if (type.IsArray && type.GetArrayRank() != 1)
                return "a multi-dimensional array is not stored";
            Type element = list ? type.GetGenericArguments()[0] : type.GetElementType();
            if (element.IsArray || (element.IsGenericType && element.GetGenericTypeDefinition() == typeof(List<>)))
                return "an array or list of arrays or lists is not stored";
            return WhyNotStoredValue(element);
        }
        if (type == declaring && !IsEngineObject(type))
            return "a field of its own class is not stored";
        return WhyNotStoredValue(type);
    }

    static string WhyNotStoredValue(Type type)
    {
        if (type.IsEnum)
        {
            Type underlying = Enum.GetUnderlyingType(type);
            return underlying == typeof(int) || underlying == typeof(byte) ? null :
                "its type " + type.FullName + " is an enum of " + underlying.Name + ": only enums of int and byte are stored";
        }
        if (type.IsPrimitive || type == typeof(string) || EngineStored.Contains(type.FullName ?? "") || IsEngineObject(type))
            return null;
        string name = type.ToString();
        if (type.Assembly == typeof(object).Assembly)
            return "its type " + name + " is of the core library, which is not stored";
        if (type.IsInterface || type.IsAbstract)
            return "its type " + name + " is abstract or an interface";
        if (type.IsGenericType)
            return "its type " + name + " is generic";
        if (!type.IsSerializable)
            return "its type " + name + " is not marked [Serializable]";
        return null;
    }

    // Why no object's script can be of this class (the player makes no
    // instance of it), or null when one can.
    static string WhyNoScript(Type type)
    {
        if (!IsScriptClass(type))
            return "derives from neither MonoBehaviour nor ScriptableObject";
        return type.IsAbstract ? "is abstract" : null;
    }

    // A script class: the engine stores its objects as MonoBehaviour objects
    // (scriptable objects included).
    static bool IsScriptClass(Type type)
    {
        for (Type level = type; level != null; level = level.BaseType)
            if (level.FullName == "KyvexEngine.MonoBehaviour" || level.FullName == "KyvexEngine.ScriptableObject")
                return true;
        return false;
    }

    static bool IsEngineObject(Type type)
    {
        for (Type level = type; level != null; level = level.BaseType)
            if (level.FullName == "KyvexEngine.Object")
                return true;
        return false;
    }

    static bool HasAttribute(IList<CustomAttributeData> attributes, string name)
    {
        return attributes.Any(attribute => attribute.AttributeType.Name == name ||
                                           attribute.AttributeType.Name == name + "Attribute");
    }
}
