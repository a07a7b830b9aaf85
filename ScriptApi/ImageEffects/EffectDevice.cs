using System;

namespace KyvexEngine.ImageEffects
{
    // What the effects ask of the device before they run: the engine's
    // SystemInfo answers, reached through one place so that the effects'
    // tables can play a device that lacks a feature. Main thread only.
    internal static class EffectDevice
    {
        internal static Func<bool> supportsImageEffects = () => SystemInfo.supportsImageEffects;
        internal static Func<bool> supportsRenderTextures = () => SystemInfo.supportsRenderTextures;
        internal static Func<bool> supportsComputeShaders = () => SystemInfo.supportsComputeShaders;
        internal static Func<int> graphicsShaderLevel = () => SystemInfo.graphicsShaderLevel;
        internal static Func<RenderTextureFormat, bool> supportsFormat = format => SystemInfo.SupportsRenderTextureFormat(format);
        internal static Func<bool> supports3DTextures = () => SystemInfo.supports3DTextures;
        internal static Func<ColorSpace> activeColorSpace = () => QualitySettings.activeColorSpace;

        // Back to the engine's answers.
        internal static void Reset()
        {
            supportsImageEffects = () => SystemInfo.supportsImageEffects;
            supportsRenderTextures = () => SystemInfo.supportsRenderTextures;
            supportsComputeShaders = () => SystemInfo.supportsComputeShaders;
            graphicsShaderLevel = () => SystemInfo.graphicsShaderLevel;
            supportsFormat = format => SystemInfo.SupportsRenderTextureFormat(format);
            supports3DTextures = () => SystemInfo.supports3DTextures;
            activeColorSpace = () => QualitySettings.activeColorSpace;
        }
    }
}
