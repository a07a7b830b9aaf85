using System;
using KyvexEngine;

namespace KyvexTests
{
    // Calls into the material bindings; each answers a short text.
    public static class MaterialCalls
    {
        static string Try(Action call)
        {
            try
            {
                call();
                return "ok";
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        static string Text(Color c) { return c.r + "," + c.g + "," + c.b + "," + c.a; }

        // Values through names and IDs; vectors and colours share one store.
        public static string Properties(Material m)
        {
            m.SetVector("_Color", new Vector4(1, 2, 3, 4));
            string text = Text(m.GetColor("_Color"));
            m.SetInt("_Gloss", 3);
            text += " " + m.GetFloat(Shader.PropertyToID("_Gloss"));
            text += " " + m.HasProperty("_Gloss") + " " + m.HasProperty("_NoSuchProperty");
            m.SetMatrix("_Placement", Matrix4x4.identity);
            m.SetTextureScale("_MainTex", new Vector2(2, 2));
            m.SetTextureOffset(null, new Vector2(1, 1));
            m.SetBuffer("_Buffer", null);
            m.SetTexture("_MainTex", null);
            text += " texture " + (m.GetTexture("_MainTex") == null);
            return text + " tag " + m.GetTag("NoSuchTag", true, "fallback") + " " + m.GetTag("Queue", false) + " shader " +
                   m.shader.name + " passes " + m.passCount;
        }

        public static string Pass(Material m, int pass) { return m.SetPass(pass).ToString(); }

        // A copy, a material of a shader, and null sources.
        public static string Create(Material source, Shader shader)
        {
            Material copy = new Material(source);
            Material made = new Material(shader);
            return copy.name + " " + (copy.shader == source.shader) + " " + Text(copy.GetColor("_Color")) + " " + made.name +
                   " " + Try(() => new Material((Shader)null)) + " " + Try(() => new Material((Material)null));
        }

        public static string FromSource(string contents)
        {
#pragma warning disable 618
            Material made = new Material(contents);
#pragma warning restore 618
            return made.shader.name + " " + made.passCount;
        }

        // The renderer's own copy: read twice, then also the shared one.
        public static string Instances(Renderer r)
        {
            string text = "shared " + (r.sharedMaterial == null ? "none" : r.sharedMaterial.name);
            Material first = r.material;
            Material second = r.material;
            text += " " + first.name + " same " + ReferenceEquals(first, second) + " shared " +
                    ReferenceEquals(r.sharedMaterial, first);
            Material[] all = r.materials;
            return text + " all " + all.Length + " " + ReferenceEquals(all[0], first);
        }

        public static string AllSlots(Renderer r)
        {
            string text = "";
            foreach (Material m in r.materials)
                text += m.name + ";";
            return text + " " + ReferenceEquals(r.materials[1], r.materials[1]);
        }
    }
}
