using KyvexEngine;

namespace KyvexTests
{
    // Calls into the texture bindings; each answers a short text.
    public static class TextureCalls
    {
        // Size and texel size, then new sampler settings.
        public static string Describe(KyvexEngine.Texture texture)
        {
            string text = texture.width + "x" + texture.height + " texel " + texture.texelSize.x + "," + texture.texelSize.y;
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            texture.anisoLevel = 4;
            return text;
        }
    }
}
