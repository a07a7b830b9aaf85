namespace KyvexEngine.ImageEffects
{
    // Switches the tiled water's toggle keyword pair (global) with the
    // component's enabled state, from Awake on.
    [EditModeScript]
    [RequiredComponent(typeof(TiledWaterBase))]
    public class TiledWaterKeywordToggle : MonoBehaviour
    {
        protected virtual void Awake()
        {
            if (enabled)
                OnEnable();
            else
                OnDisable();
        }

        protected virtual void OnEnable()
        {
            Shader.EnableKeyword(WaterShaderNames.ToggleOnKeyword);
            Shader.DisableKeyword(WaterShaderNames.ToggleOffKeyword);
        }

        protected virtual void OnDisable()
        {
            Shader.EnableKeyword(WaterShaderNames.ToggleOffKeyword);
            Shader.DisableKeyword(WaterShaderNames.ToggleOnKeyword);
        }
    }

    // An empty member of the tiled water family; it only brings a base.
    [EditModeScript]
    [RequiredComponent(typeof(TiledWaterBase))]
    public class TiledWaterPlaceholder : MonoBehaviour {}
}
