using System;

// The yield instructions and asynchronous operations that coroutines wait
// on, and the entry the engine invokes script methods by name through.
namespace KyvexEngine
{
    public class YieldInstruction {}
    public sealed class WaitForSeconds : YieldInstruction {}
    public sealed class WaitForFixedUpdate : YieldInstruction {}
    public sealed class WaitForEndOfFrame : YieldInstruction {}
    public sealed class Coroutine : YieldInstruction {}
    public class AsyncOperation : YieldInstruction {}
    public class AssetBundleRequest : AsyncOperation {}
    public class AssetBundleCreateRequest : AsyncOperation {}
    public class ResourceRequest : AsyncOperation {}

    internal class SetupCoroutine
    {
        public static object InvokeMember(object behaviour, string name, object variable) { return null; }
        public static object InvokeStatic(Type klass, string name, object variable) { return null; }
    }
}
