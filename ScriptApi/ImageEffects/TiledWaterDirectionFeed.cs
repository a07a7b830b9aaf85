namespace KyvexEngine.ImageEffects
{
    // Feeds the forward axis of directionSource's transform to the tiled
    // water's material every frame.
    [EditModeScript]
    [RequiredComponent(typeof(TiledWaterBase))]
    public class TiledWaterDirectionFeed : MonoBehaviour
    {
        public Component directionSource;
        public TiledWaterBase baseComponent;

        protected virtual void Start() { baseComponent = GetComponent<TiledWaterBase>(); }

        protected virtual void Update()
        {
            if (!baseComponent)
                baseComponent = GetComponent<TiledWaterBase>();
            if (!directionSource || !baseComponent || !baseComponent.tileMaterial)
                return;
            Vector3 forward = directionSource.transform.forward;
            baseComponent.tileMaterial.SetVector(WaterShaderNames.Direction, new Vector4(forward.x, forward.y, forward.z, 0));
        }
    }
}
