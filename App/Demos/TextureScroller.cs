using KyvexEngine;

namespace KyvexApp
{
    // Scrolls its renderer's main texture at a steady speed; while the
    // renderer is disabled the offset keeps counting but is not applied.
    public class TextureScroller : MonoBehaviour
    {
        public Vector2 scrollSpeed = new Vector2(1, 0);  // texture units a second
        public string propertyName = AppTexts.MainTextureProperty;
        public Vector2 scrollOffset;

        void Update()
        {
            scrollOffset += scrollSpeed * Time.deltaTime;
            var shown = GetComponent<Renderer>();
            if (shown != null && shown.enabled)
                shown.sharedMaterial.SetTextureOffset(propertyName, scrollOffset);
        }
    }
}
