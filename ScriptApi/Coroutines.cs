using System;
using System.Reflection;
using System.Runtime.CompilerServices;

// The yield instructions and asynchronous operations that coroutines wait
// on, and the entry the engine invokes script methods by name through.
namespace KyvexEngine
{
    public class YieldInstruction {}
    public sealed class WaitForSeconds : YieldInstruction
    {
        // Read by the engine as the object's first field.
        internal float seconds;
        public WaitForSeconds(float seconds) { this.seconds = seconds; }
    }
    public sealed class WaitForFixedUpdate : YieldInstruction {}
    public sealed class WaitForEndOfFrame : YieldInstruction {}
    // Made by the engine only; the first field is the native record, let go
    // of when the handle is collected.
    public sealed class Coroutine : YieldInstruction
    {
        internal IntPtr coroutinePtr;

        ~Coroutine() { ReleaseCoroutine(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ReleaseCoroutine();
    }
    // A script's handle of an engine operation; only the engine makes filled
    // ones. The native operation is let go of when the handle is collected.
    public class AsyncOperation : YieldInstruction
    {
        // Read by the engine as the object's first field: the native operation.
        internal IntPtr m_Ptr;

        ~AsyncOperation() { InternalDestroy(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalDestroy();
    }
    // Loading one asset of a bundle; the asset is taken when asked for.
    public class AssetBundleRequest : AsyncOperation
    {
        internal AssetBundle m_AssetBundle;
        internal string m_Path;
        internal Type m_Type;

        public Object loadedAsset { get { return m_AssetBundle.LoadAsset(m_Path, m_Type); } }
        // Without the name and type checks: an empty name takes the whole bundle.
        public Object[] loadedAssetWithSubAssets { get { return m_AssetBundle.LoadAssetWithSubAssets_Internal(m_Path, m_Type); } }
    }
    // The creation of a bundle from bytes in memory.
    public class AssetBundleCreateRequest : AsyncOperation
    {
        // Null until the bundle is made.
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Loads the bundle without the runtime, class and script-type checks.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DisableCompatibilityChecks();
    }
    // Loading one resource by path; the asset is looked up when asked for.
    public class ResourceRequest : AsyncOperation
    {
        internal string m_Path;
        internal Type m_Type;

        public Object asset { get { return Resources.Load(m_Path, m_Type); } }
    }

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
