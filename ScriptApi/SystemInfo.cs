using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // Facts about the device and its graphics. The texts and the memory
    // size are read once; the graphics answers are fixed after start-up.
    public sealed class SystemInfo
    {
        // The system's name and version, joined by one space.
        public static extern string operatingSystem { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // "UNKNOWN" when the host does not tell.
        public static extern string processorType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // In MiB.
        public static extern int systemMemorySize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int graphicsShaderLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsRenderTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsImageEffects { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supports3DTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsComputeShaders { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string deviceModel { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // A value outside the enumeration raises ArgumentException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SupportsRenderTextureFormat(RenderTextureFormat format);
    }
}
