// Prints the public script API of assemblies as a Markdown index: for each
// assembly its namespaces, for each namespace its public types (kind, base
// type) with the names of the members each declares, instance and static
// apart. Overloads print once; accessors, operators and compiler-made
// members are left out; a property scripts can set but not read is marked
// "(set only)". The order is by name, so the page changes only when the API
// does.
//   mono ScriptApiIndex.exe <assembly>...
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;

static class ScriptApiIndex
{
    const BindingFlags Declared = BindingFlags.Public | BindingFlags.DeclaredOnly | BindingFlags.Instance |
                                  BindingFlags.Static;

    static int Main(string[] arguments)
    {
        if (arguments.Length == 0)
        {
            Console.Error.WriteLine("usage: ScriptApiIndex.exe <assembly>...");
            return 2;
        }
        foreach (string path in arguments)
        {
            Type[] types;
            try
            {
                types = Assembly.LoadFrom(path).GetExportedTypes();
            }
            catch (ReflectionTypeLoadException e)
            {
                foreach (Exception problem in e.LoaderExceptions)
                    Console.Error.WriteLine(problem.Message);
                return 1;
            }
            if (path != arguments[0])
                Console.WriteLine();
            PrintAssembly(Path.GetFileName(path), types);
        }
        return 0;
    }

    static void PrintAssembly(string name, Type[] types)
    {
        Console.WriteLine("## " + name);
        foreach (var space in types.Where(t => !t.Name.StartsWith("<"))
                                   .GroupBy(t => t.Namespace ?? "(global)")
                                   .OrderBy(g => g.Key, StringComparer.Ordinal))
        {
            Console.WriteLine();
            Console.WriteLine("### " + space.Key);
            Console.WriteLine();
            foreach (Type type in space.OrderBy(t => TypeName(t), StringComparer.Ordinal))
                Console.WriteLine("- " + Describe(type));
        }
    }

    // "Outer.Inner" for nested types, generic arity as <T, U>.
    static string TypeName(Type type)
    {
        string name = type.Name;
        int tick = name.IndexOf('`');
        if (tick >= 0)
            name = name.Substring(0, tick) + "<" + string.Join(", ", type.GetGenericArguments().Select(a => a.Name)) + ">";
        return type.IsNested ? TypeName(type.DeclaringType) + "." + name : name;
    }

    static string Kind(Type type)
    {
        if (type.IsEnum) return "enum";
        if (type.IsInterface) return "interface";
        if (type.IsValueType) return "struct";
        if (typeof(Delegate).IsAssignableFrom(type)) return "delegate";
        if (type.IsAbstract && type.IsSealed) return "static class";
        return type.IsAbstract ? "abstract class" : "class";
    }

    static string Describe(Type type)
    {
        string head = "`" + TypeName(type) + "` " + Kind(type);
        Type baseType = type.BaseType;
        if (baseType != null && !type.IsEnum && !type.IsValueType && baseType != typeof(object) &&
            !typeof(Delegate).IsAssignableFrom(type))
            head += " : " + TypeName(baseType);
        if (type.IsEnum)
            return head + ": " + string.Join(", ", Enum.GetNames(type));
        if (typeof(Delegate).IsAssignableFrom(type))
            return head;
        var instance = MemberNames(type, false);
        var statics = MemberNames(type, true);
        string text = head;
        if (instance.Count > 0)
            text += ": " + string.Join(", ", instance);
        if (statics.Count > 0)
            text += (instance.Count > 0 ? "; static " : ": static ") + string.Join(", ", statics);
        return text;
    }

    static List<string> MemberNames(Type type, bool wantStatic)
    {
        var names = new SortedSet<string>(StringComparer.Ordinal);
        foreach (MemberInfo member in type.GetMembers(Declared))
        {
            if (member.Name.StartsWith("<") || member is Type)
                continue;
            if (IsStatic(member) != wantStatic)
                continue;
            var method = member as MethodInfo;
            var constructor = member as ConstructorInfo;
            if (method != null)
            {
                // Accessors and operators are special names; Equals, GetHashCode
                // and ToString every type has.
                if (!method.IsSpecialName && !IsObjectOverride(method))
                    names.Add(method.Name + "()");
            }
            else if (constructor != null)
            {
                // A constructor with parameters; the parameterless one every class has is no news.
                if (!wantStatic && constructor.GetParameters().Length > 0)
                    names.Add("new()");
            }
            else if (member is PropertyInfo && ((PropertyInfo)member).GetGetMethod() == null)
                names.Add(member.Name + " (set only)");  // reading it does not compile
            else
                names.Add(member.Name);
        }
        return names.ToList();
    }

    static bool IsObjectOverride(MethodInfo method)
    {
        return method.GetBaseDefinition().DeclaringType == typeof(object) ||
               (method.DeclaringType.IsValueType && method.GetBaseDefinition().DeclaringType == typeof(ValueType));
    }

    static bool IsStatic(MemberInfo member)
    {
        if (member is MethodBase)
            return ((MethodBase)member).IsStatic;
        if (member is FieldInfo)
            return ((FieldInfo)member).IsStatic;
        MethodInfo accessor = null;
        if (member is PropertyInfo)
        {
            var property = (PropertyInfo)member;
            accessor = property.GetGetMethod() ?? property.GetSetMethod();
        }
        else if (member is EventInfo)
            accessor = ((EventInfo)member).GetAddMethod();
        return accessor != null && accessor.IsStatic;
    }
}
