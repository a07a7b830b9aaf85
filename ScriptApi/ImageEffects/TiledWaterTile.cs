namespace KyvexEngine.ImageEffects
{
    // One tile of a tiled water surface: tells the reflection, then the base,
    // which camera is about to draw it. Both are found once, at Start, on the
    // tile's parent (on the tile itself when it has none).
    [EditModeScript]
    public class TiledWaterTile : MonoBehaviour
    {
        public TiledWaterReflection reflectionSource;
        public TiledWaterBase baseComponent;

        protected virtual void Start() { FindComponents(); }

        public void FindComponents()
        {
            Transform holder = transform.parent ? transform.parent : transform;
            if (!reflectionSource)
                reflectionSource = holder.GetComponent<TiledWaterReflection>();
            if (!baseComponent)
                baseComponent = holder.GetComponent<TiledWaterBase>();
        }

        public void OnWillRenderObject()
        {
            if (reflectionSource)
                reflectionSource.OnTileRendered(transform, Camera.current);
            if (baseComponent)
                baseComponent.OnTileRendered(transform, Camera.current);
        }
    }
}
