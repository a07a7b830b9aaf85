using System;
using KyvexEngine;

namespace KyvexTests
{
    // Calls into the shader bindings; each answers a short text.
    public static class ShaderCalls
    {
        public static string Properties()
        {
            int color = Shader.PropertyToID("_Color");
            return Shader.PropertyToID(null) + " " + (color >= 0) + " " + (Shader.PropertyToID("_Color") == color) + " " +
                   (Shader.PropertyToID("_MainTex") != color) + " find " + (Shader.Find("No/Such Shader") == null);
        }

        public static void Keyword(bool enable)
        {
            if (enable)
                Shader.EnableKeyword("KYVEX_SCRIPT_KEYWORD");
            else
                Shader.DisableKeyword("KYVEX_SCRIPT_KEYWORD");
        }
    }

    // Calls into the renderer bindings; each answers a short text.
    public static class RendererCalls
    {
        public static void SetFirst(Renderer r, Material m) { r.sharedMaterial = m; }

        public static string Slots(Renderer r, Material a, Material b)
        {
            string text = "first " + (r.sharedMaterial == null ? "none" : r.sharedMaterial.name);
            r.sharedMaterials = new Material[] { a, b, a };
            r.sharedMaterial = b;
            text += " then " + r.sharedMaterial.name;
            r.material = a;
            text += " then " + r.sharedMaterial.name;
            r.sharedMaterials = new Material[] { b, null };
            text += " then " + r.sharedMaterial.name;
            try
            {
                r.sharedMaterials = null;
            }
            catch (Exception e)
            {
                text += " " + e.GetType().Name + " '" + e.Message + "'";
            }
            r.enabled = false;
            return text + " order " + r.sortingOrder + " layer " + r.sortingLayerID + " enabled " + r.enabled + " size " +
                   r.bounds.size.x;
        }
    }
    // Calls into the skybox bindings; each answers a short text.
    public static class SkyboxCalls
    {
        static string Name(Material m) { return m == null ? "none" : m.name; }

        public static string Material(Skybox s, Material m, Material gone)
        {
            string text = Name(s.material);
            s.material = m;
            text += " then " + Name(s.material);
            s.material = gone;
            text += " then " + Name(s.material);
            s.material = m;
            s.material = null;
            return text + " then " + Name(s.material);
        }

        public static string Gone(Skybox s)
        {
            try
            {
                return Name(s.material);
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }
    }
}
