using System;
using System.Reflection;

// The yield instructions and asynchronous operations that coroutines wait
// on, and the entry the engine invokes script methods by name through.
namespace KyvexEngine
{
    public class YieldInstruction {}
    public sealed class WaitForSeconds : YieldInstruction
    {
        // Read by the engine as the object's first field.
        internal float m_Seconds;
        public WaitForSeconds(float seconds) { m_Seconds = seconds; }
    }
    public sealed class WaitForFixedUpdate : YieldInstruction {}
    public sealed class WaitForEndOfFrame : YieldInstruction {}
    // Made by the engine only; the first field is the native record.
    public sealed class Coroutine : YieldInstruction
    {
        internal IntPtr m_Ptr;
    }
    public class AsyncOperation : YieldInstruction
    {
        // Read by the engine as the object's first field: the native operation.
        internal IntPtr m_Ptr;
    }
    public class AssetBundleRequest : AsyncOperation {}
    public class AssetBundleCreateRequest : AsyncOperation {}
    public class ResourceRequest : AsyncOperation {}

    internal class SetupCoroutine
    {
        const BindingFlags kMemberFlags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.InvokeMethod;
        const BindingFlags kStaticFlags = BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.InvokeMethod;

        // Calls the method by reflection, which converts the argument; a null
        // variable calls a method without parameters.
        public static object InvokeMember(object behaviour, string name, object variable)
        {
            return behaviour.GetType().InvokeMember(name, kMemberFlags, null, behaviour, Arguments(variable), null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            return klass.InvokeMember(name, kStaticFlags, null, null, Arguments(variable), null, null, null);
        }

        static object[] Arguments(object variable)
        {
            return variable == null ? null : new object[] { variable };
        }
    }
}
