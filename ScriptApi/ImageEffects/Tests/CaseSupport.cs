using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    public static class Frames
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Tick(int count);
    }

    public static class EngineLog
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Text();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Clear();
    }

    // The test host's recorder of blits and temporaries: one line each,
    // "copy a -> b", "blit a -> b pass n" (or "all", or "no material"),
    // "taps a -> b x,y ...", "get tN WxH depth d format f", "release tN";
    // compute buffers by their shape (count x stride): "random write i CxS",
    // "clear random writes", "copy count CxS -> CxS at o",
    // "draw indirect topology k from CxS at o".
    public static class BlitRecorder
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Start();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Name(Texture texture, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string Stop();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int LiveTemporaries();
    }

    // The test host's count of live objects, hidden ones too, by name prefix
    // (components left out).
    public static class ObjectCounter
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int Named(string prefix);
    }

    // Fixtures and reflection helpers of the tables.
    public static class Fixture
    {
        const BindingFlags kAny = BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic |
                                  BindingFlags.FlattenHierarchy;

        public static Shader Find(string name)
        {
            Shader shader = Shader.Find(name);
            if (!shader)
                throw new Exception("no shader " + name);
            return shader;
        }

        public static GameObject CameraObject(string name)
        {
            GameObject gameObject = new GameObject(name);
            Camera camera = gameObject.AddComponent<Camera>();
            camera.enabled = false;  // the tables call the effects themselves
            return gameObject;
        }

        public static T Effect<T>(GameObject gameObject) where T : Component { return gameObject.AddComponent<T>(); }

        public static object Call(object target, string method, params object[] arguments)
        {
            Type type = target.GetType();
            for (; type != null; type = type.BaseType)
                foreach (MethodInfo info in type.GetMethods(kAny | BindingFlags.DeclaredOnly))
                    if (info.Name == method && info.GetParameters().Length == arguments.Length)
                        return info.Invoke(target, arguments);
            throw new Exception("no method " + method);
        }

        public static object Get(object target, string field)
        {
            for (Type type = target.GetType(); type != null; type = type.BaseType)
            {
                FieldInfo info = type.GetField(field, kAny | BindingFlags.DeclaredOnly);
                if (info != null)
                    return info.GetValue(target);
                PropertyInfo property = type.GetProperty(field, kAny | BindingFlags.DeclaredOnly);
                if (property != null)
                    return property.GetValue(target, null);
            }
            throw new Exception("no field " + field);
        }

        // The editor range authoring tools show with a public field, as
        // "min..max", or "none".
        public static string EditorRange(Type type, string field)
        {
            FieldInfo info = type.GetField(field);
            if (info == null)
                return "no field " + field;
            var range = (FieldRangeAttribute)Attribute.GetCustomAttribute(info, typeof(FieldRangeAttribute));
            return range == null ? "none" : range.min.ToString("R") + ".." + range.max.ToString("R");
        }

        // Runs the effect's frame from a named source into a named
        // destination and answers the recorder's lines.
        // Further textures the lines should name come in (texture, name) pairs.
        public static string Frame(object effect, RenderTexture source, RenderTexture destination, params object[] named)
        {
            BlitRecorder.Start();
            BlitRecorder.Name(source, "src");
            BlitRecorder.Name(destination, "dst");
            for (int i = 0; i + 1 < named.Length; i += 2)
                BlitRecorder.Name((Texture)named[i], (string)named[i + 1]);
            Call(effect, "OnRenderImage", source, destination);
            return BlitRecorder.Stop();
        }

        // Sets every Shader field of the effect from the table (field name to
        // shader name), or clears them all with null.
        public static void SetShaders(object effect, string[,] shaders)
        {
            for (Type type = effect.GetType(); type != null; type = type.BaseType)
                foreach (FieldInfo field in type.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.DeclaredOnly))
                {
                    if (field.FieldType != typeof(Shader))
                        continue;
                    Shader shader = null;
                    for (int i = 0; shaders != null && i < shaders.GetLength(0); ++i)
                        if (shaders[i, 0] == field.Name)
                            shader = Find(shaders[i, 1]);
                    field.SetValue(effect, shader);
                }
        }

        // What every depth effect shares: without its shaders a frame is a
        // copy; on a device without depth textures the effect (from make)
        // disables itself and copies.
        public static void ExpectCopiesWithoutShadersOrDepth<T>(CaseTable t, Func<string, T> make, RenderTexture source,
                                                               RenderTexture destination) where T : MonoBehaviour
        {
            T effect = CameraObject("no shader").AddComponent<T>();
            t.Same(Frame(effect, source, destination), "copy src -> dst\n", "without its shaders a copy");
            Object.DestroyImmediate(effect.gameObject);
            EffectDevice.supportsFormat = format => format != RenderTextureFormat.Depth;
            try
            {
                effect = make("no depth");
                t.Same(Frame(effect, source, destination), "copy src -> dst\n", "without depth textures a copy");
                t.That(!effect.enabled, "without depth textures the effect disables itself");
            }
            finally { EffectDevice.Reset(); }
            Object.DestroyImmediate(effect.gameObject);
        }

        public static RenderTexture Target(int width, int height)
        {
            RenderTexture texture = new RenderTexture(width, height, 0);
            texture.filterMode = FilterMode.Point;
            return texture;
        }

        // A render texture holding the generated picture: colour(x, y).
        public static RenderTexture Picture(int width, int height, Func<int, int, Color> colour)
        {
            Texture2D image = new Texture2D(width, height, TextureFormat.RGBA32, false);
            image.filterMode = FilterMode.Point;
            Color[] pixels = new Color[width * height];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels[x + y * width] = colour(x, y);
            image.SetPixels(pixels);
            image.Apply();
            RenderTexture target = Target(width, height);
            Graphics.Blit(image, target);
            Object.DestroyImmediate(image);
            return target;
        }

        public static RenderTexture Gradient(int width, int height)
        {
            return Picture(width, height, (x, y) => new Color((float)x / (width - 1), (float)y / (height - 1), 0.25f, 1));
        }

        public static RenderTexture Checkerboard(int width, int height, int cell)
        {
            return Picture(width, height, (x, y) => ((x / cell + y / cell) % 2 == 0) ? new Color(1, 1, 1, 1) : new Color(0, 0, 0, 1));
        }

        public static Color32[] Read(RenderTexture target)
        {
            Texture2D copy = new Texture2D(target.width, target.height, TextureFormat.ARGB32, false);
            RenderTexture.active = target;
            copy.ReadPixels(new Rect(0, 0, target.width, target.height), 0, 0, false);
            RenderTexture.active = null;
            Color32[] pixels = copy.GetPixels32();
            Object.DestroyImmediate(copy);
            return pixels;
        }

        // The largest channel difference of two images of one size.
        public static int MaxDifference(Color32[] a, Color32[] b)
        {
            int worst = 0;
            for (int i = 0; i < a.Length; ++i)
            {
                worst = Math.Max(worst, Math.Abs(a[i].r - b[i].r));
                worst = Math.Max(worst, Math.Abs(a[i].g - b[i].g));
                worst = Math.Max(worst, Math.Abs(a[i].b - b[i].b));
            }
            return worst;
        }

        // The pixel that differs most, for failure reports.
        public static string WorstPixel(Color32[] a, Color32[] b)
        {
            int worst = 0;
            for (int i = 0; i < a.Length; ++i)
                if (MaxDifference(new[] { a[i] }, new[] { b[i] }) > MaxDifference(new[] { a[worst] }, new[] { b[worst] }))
                    worst = i;
            return "pixel " + worst + ": " + Text(a[worst]) + " for " + Text(b[worst]);
        }

        public static string Text(Color32 c) { return c.r + "," + c.g + "," + c.b + "," + c.a; }
    }
}
