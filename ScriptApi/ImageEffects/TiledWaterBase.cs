namespace KyvexEngine.ImageEffects
{
    // How fine the tiled water is drawn: the water shader's level of detail.
    public enum TiledWaterQuality
    {
        Coarse = 0,
        Moderate = 1,
        Fine = 2
    }

    // The parent of a tiled water surface: holds the material every tile
    // draws with, turns detailLevel into its shader's maximum level of detail
    // and switches the depth-feature keywords (global), every frame. Tiles
    // report each camera that draws them (OnTileRendered), which then renders
    // a depth texture. Main thread only.
    [EditModeScript]
    public class TiledWaterBase : MonoBehaviour
    {
        public Material tileMaterial;
        public TiledWaterQuality detailLevel = TiledWaterQuality.Fine;
        public bool depthFeature = true;  // stays false once the device lacks depth targets

        public void ApplyQuality()
        {
            tileMaterial.shader.maximumLOD = LevelOfDetail(detailLevel);
            if (!EffectDevice.supportsFormat(RenderTextureFormat.Depth))
                depthFeature = false;
            PlanarWater.SetKeyword(WaterShaderNames.DepthFeatureOnKeyword, depthFeature);
            PlanarWater.SetKeyword(WaterShaderNames.DepthFeatureOffKeyword, !depthFeature);
            if (depthFeature && Camera.main)
                Camera.main.depthTextureMode |= DepthTextureMode.Depth;
        }

        internal static int LevelOfDetail(TiledWaterQuality quality)
        {
            if ((int)quality >= 2)
                return 501;
            return (int)quality == 1 ? 301 : 201;
        }

        protected virtual void Update()
        {
            if (tileMaterial)
                ApplyQuality();
        }

        public void OnTileRendered(Transform tile, Camera camera)
        {
            if (camera && depthFeature)
                camera.depthTextureMode |= DepthTextureMode.Depth;
        }
    }
}
