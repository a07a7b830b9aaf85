using KyvexEngine;

namespace KyvexTests
{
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
