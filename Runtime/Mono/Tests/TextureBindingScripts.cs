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

        // Asks a texture for its buffers, then a destroyed one.
        public static string Buffers(RenderTexture target)
        {
            RenderBuffer color = target.colorBuffer, depth = target.depthBuffer;
            RenderTexture dead = new RenderTexture(8, 8, 0);
            KyvexEngine.Object.DestroyImmediate(dead);
            try
            {
                color = dead.colorBuffer;
                depth = dead.depthBuffer;
                return "dead gives buffers";
            }
            catch (System.Exception e)
            {
                return "dead raises " + e.GetType().Name;
            }
        }

        public static RenderTexture Temporary(int depth, int antiAliasing)
        {
            return RenderTexture.GetTemporary(32, 32, depth, RenderTextureFormat.Default, RenderTextureReadWrite.Default, antiAliasing);
        }

        public static void Release(RenderTexture texture) { RenderTexture.ReleaseTemporary(texture); }

        // A texture of a given size and format.
        public static string Make()
        {
            Texture2D made = new Texture2D(4, 2, TextureFormat.RGBA32, false);
            string text = made.width + "x" + made.height + " format " + (int)made.format;
            KyvexEngine.Object.DestroyImmediate(made);
            return text;
        }

        // The size of a texture made with the given one, or what making it raised.
        public static string MakeSized(int width, int height)
        {
            try
            {
                Texture2D made = new Texture2D(width, height);
                string text = made.width + "x" + made.height;
                KyvexEngine.Object.DestroyImmediate(made);
                return text;
            }
            catch (System.Exception e)
            {
                return e.GetType().Name + " '" + e.Message + "'";
            }
        }
    }

    // Calls into the pixel bindings of 2D and 3D textures; each answers a short text.
    public static class PixelCalls
    {
        static string Try(System.Action call)
        {
            try
            {
                call();
                return "ok";
            }
            catch (System.Exception e)
            {
                return e.GetType().Name + " '" + e.Message + "'";
            }
        }

        static string Text(Color c) { return c.r + "," + c.g + "," + c.b + "," + c.a; }

        // Pixels written and read back, level sizes, the level checks.
        public static string Pixels()
        {
            Texture2D t = new Texture2D(4, 4, TextureFormat.RGBA32, true);
            t.SetPixel(1, 2, Color.red);
            string text = Text(t.GetPixels(1, 2, 1, 1, 0)[0]) + " " + t.GetPixels(3).Length + " " + t.GetPixels(0).Length;
            Color32[] all = t.GetPixels32(0);
            all[0] = new Color32(0, 0, 255, 255);
            t.SetPixels32(all);
            t.SetPixels32(null);
            t.SetPixels(0, 0, 1, 1, new Color[] { Color.green }, 0);
            t.Apply(false, false);
            text += " " + Text(t.GetPixels(0, 0, 1, 1, 0)[0]);
            Color[] green = new Color[16];
            for (int i = 0; i < green.Length; ++i)
                green[i] = Color.green;
            t.SetPixels(green);
            text += " bilinear " + Text(t.GetPixelBilinear(0.3f, 0.6f));
            text += " levels " + (t.GetPixels32(3) == null) + " " + (t.GetPixels32(2).Length);
            t.SetPixels32(all, 3);
            Texture2D wide = new Texture2D(100, 20, TextureFormat.RGBA32, true);
            text += " wide " + wide.GetPixels(3).Length + " huge " + wide.GetPixels(0, 0, 65536, 65536, 0).Length +
                    " negative " + wide.GetPixels(0, 0, -1, 4, 0).Length;
            Texture2D dxt = new Texture2D(16, 16, TextureFormat.DXT1, true);
            text += " dxt " + dxt.GetPixels32(3).Length;
            text += " resize " + t.Resize(8, 8, TextureFormat.RGBA32, false) + " " + t.width;
            text += " white none " + (Texture2D.whiteTexture == null);
            Object.DestroyImmediate(t);
            Object.DestroyImmediate(wide);
            Object.DestroyImmediate(dxt);
            return text;
        }

        public static string Locked(Texture2D t)
        {
            return Try(() => t.GetPixels32(0)) + " " + Try(() => t.Resize(2, 2, TextureFormat.RGBA32, false));
        }

        public static string ReadBack(Texture2D t) { return Try(() => t.ReadPixels(new Rect(0, 0, 1, 1), 0, 0, false)); }

        public static string Volume()
        {
            Texture3D v = new Texture3D(4, 4, 4, TextureFormat.RGBA32, false);
            v.SetPixels(new Color[64]);
            v.SetPixels(null);
            v.Apply();
            string text = v.width + "x" + v.height + " " + Try(() => new Texture3D(3, 4, 4, TextureFormat.RGBA32, false));
            Object.DestroyImmediate(v);
            return text;
        }
    }
}
