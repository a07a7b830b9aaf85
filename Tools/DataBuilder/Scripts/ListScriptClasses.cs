// Prints the classes of a script assembly that can have a MonoScript, one a
// line as "<namespace><TAB><class>", then <TAB><field> for each field the
// engine would read into an object of the class: the top-level, non-generic
// classes a compiler did not make. The data builder runs it on the assembly
// its `scripts` line compiled (dependencies resolve beside the assembly) and
// refuses a script component's field that no such field answers to.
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
                Console.WriteLine((type.Namespace ?? "") + "\t" + type.Name +
                                  string.Concat(SerializedFieldNames(type).Select(name => "\t" + name)));
        }
        return 0;
    }

    // The names the engine's script serialization reads into an object of
    // the type, its base classes' included: instance fields that are neither
    // read-only, [NonSerialized], delegates nor compiler-made, public or
    // marked [SerializeField] (any, in a class marked
    // [SerializePrivateVariables]); each with its [FormerlySerializedAs]
    // names, which the engine reads as well.
    static IEnumerable<string> SerializedFieldNames(Type type)
    {
        const BindingFlags declared =
            BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
        var names = new SortedSet<string>(StringComparer.Ordinal);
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
                names.Add(field.Name);
                foreach (CustomAttributeData attribute in attributes)
                    if (attribute.AttributeType.Name == "FormerlySerializedAsAttribute" &&
                        attribute.ConstructorArguments.Count == 1 && attribute.ConstructorArguments[0].Value is string old)
                        names.Add(old);
            }
        }
        return names;
    }

    static bool HasAttribute(IList<CustomAttributeData> attributes, string name)
    {
        return attributes.Any(attribute => attribute.AttributeType.Name == name ||
                                           attribute.AttributeType.Name == name + "Attribute");
    }
}
