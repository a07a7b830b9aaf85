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

        static string s_Events = "";

        // Three spheres down the view axis of a camera at the origin looking
        // along -z: near and in view, behind the camera, far and in view;
        // one band threshold at 10.
        public static CullingGroup MakeThree()
        {
            CullingGroup group = new CullingGroup();
            group.targetCamera = null;
            group.SetBoundingSpheres(new BoundingSphere[] {
                new BoundingSphere(new KyvexEngine.Vector3(0, 0, -5), 1), new BoundingSphere(new KyvexEngine.Vector3(0, 0, 20), 1),
                new BoundingSphere(new KyvexEngine.Vector3(0, 0, -50), 1) });
            group.SetBoundingSphereCount(3);
            group.SetBoundingDistances(new float[] { 10 });
            group.SetDistanceReferencePoint(new KyvexEngine.Vector3(0, 0, 0));
            s_Events = "";
            group.onStateChanged = e => s_Events += e.index + " ";
            return group;
        }

        public static string Report(CullingGroup group)
        {
            string text = "events " + s_Events + "|";
            for (int i = 0; i < 3; ++i)
                text += " " + (group.IsVisible(i) ? "v" : "-") + group.GetDistance(i);
            s_Events = "";
            return text;
        }

        public static string DisposeAndReport(CullingGroup group)
        {
            group.Dispose();
            return "events " + s_Events + "|";
        }

        public static string EventsSinceLastReport()
        {
            string text = "events " + s_Events + "|";
            s_Events = "";
            return text;
        }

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
