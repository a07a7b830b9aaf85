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

        // A script render texture before its surfaces exist.
        public static RenderTexture MakeTarget()
        {
            RenderTexture target = new RenderTexture(64, 32, 16, RenderTextureFormat.ARGBHalf);
            target.width = 128;
            return target;
        }

        public static RenderTexture Temporary(int depth, int antiAliasing)
        {
            return RenderTexture.GetTemporary(32, 32, depth, RenderTextureFormat.Default, RenderTextureReadWrite.Default, antiAliasing);
        }

        public static void Release(RenderTexture texture) { RenderTexture.ReleaseTemporary(texture); }

        // A texture of a given size and format, then one of no size.
        public static string Make()
        {
            Texture2D made = new Texture2D(4, 2, TextureFormat.RGBA32, false);
            string text = made.width + "x" + made.height + " format " + (int)made.format;
            KyvexEngine.Object.DestroyImmediate(made);
            try
            {
                new Texture2D(0, 0);
                return text + " then made";
            }
            catch (System.Exception e)
            {
                return text + " then " + e.GetType().Name + " '" + e.Message + "'";
            }
        }
    }
}
