using System;
using System.Reflection;

namespace KyvexEngineTests
{
    // Calls the engine-facing members, which scripts cannot see.
    public static class EngineSide
    {
        public static object Call(string typeName, string method, params object[] args)
        {
            return CallOn(typeof(KyvexEngine.Object).Assembly.GetType("KyvexEngine." + typeName, true), method, args);
        }

        public static object CallOn(Type type, string method, params object[] args)
        {
            MethodInfo info = type.GetMethod(method, BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic);
            try
            {
                return info.Invoke(null, args);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }
    }
}
