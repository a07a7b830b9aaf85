// Prints the classes of a script assembly that can have a MonoScript, one a
// line as "<namespace><TAB><class>": the top-level, non-generic classes a
// compiler did not make. The data builder runs it on the assembly its
// `scripts` line compiled; dependencies resolve beside the assembly.
using System;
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
                Console.WriteLine((type.Namespace ?? "") + "\t" + type.Name);
        }
        return 0;
    }
}
