using KyvexEngine;

namespace KyvexTests
{
    public static class RenderSettingsCalls
    {
        public static string Fog()
        {
            return RenderSettings.fogMode + " " + RenderSettings.fogDensity + " " + RenderSettings.fogStartDistance + " " +
                   RenderSettings.fogEndDistance;
        }
    }

    // Calls into the culling-group bindings.
    public static class CullingGroupCalls
    {
        public static CullingGroup Make() { return new CullingGroup(); }

        public static void DisposeTwice(CullingGroup group)
        {
            group.Dispose();
            group.Dispose();
        }

        // What the finaliser does, from a thread of its own.
        public static void FinaliseElsewhere(CullingGroup group)
        {
            System.Reflection.MethodInfo failure = typeof(CullingGroup).GetMethod(
                "FinalizerFailure", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            System.Threading.Thread thread = new System.Threading.Thread(() => failure.Invoke(group, null));
            thread.Start();
            thread.Join();
        }
    }

    // Calls into the quality-settings and layer-mask bindings; each answers a short text.
    public static class SettingsCalls
    {
        public static string Layers()
        {
            return "[" + LayerMask.LayerToName(0) + "] [" + LayerMask.LayerToName(32) + "] [" + LayerMask.LayerToName(-1) +
                   "] " + LayerMask.NameToLayer("Ignore Raycast") + " " + LayerMask.NameToLayer("No such layer");
        }

        public static string SortingValues()
        {
            return SortingLayer.GetLayerValueFromID(0) + " " + SortingLayer.GetLayerValueFromID(12345);
        }

        public static string PixelLights()
        {
            QualitySettings.pixelLightCount = -5;
            return QualitySettings.pixelLightCount.ToString();
        }
    }
}
