using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // A shader asset: lookup by name, global keywords, property IDs.
    public sealed class Shader : Object
    {
        // Null when no shader has the name.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Shader Find(string name);
        public extern bool isSupported { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void EnableKeyword(string keyword);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DisableKeyword(string keyword);
        public extern int maximumLOD { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // One name gives one ID for the life of the process.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int PropertyToID(string name);
    }

    // A shader with its property values. Names are turned into property IDs
    // first, except by the texture offset and scale setters. Vectors and
    // colours share one store: x, y, z, w are r, g, b, a; integers are
    // stored as floats.
    public class Material : Object
    {
        const string kMainTexture = "_MainTex";

        [Obsolete("Creating materials from shader source string will be removed in the future. Use Shader assets instead.")]
        public Material(string contents) { Internal_CreateWithString(this, contents); }
        public Material(Shader shader) { Internal_CreateWithShader(this, shader); }
        // A copy of the source.
        public Material(Material source) { Internal_CreateWithMaterial(this, source); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithString(Material mono, string contents);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithShader(Material mono, Shader shader);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithMaterial(Material mono, Material source);

        public extern Shader shader { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Texture mainTexture { get { return GetTexture(kMainTexture); } set { SetTexture(kMainTexture, value); } }
        public Vector2 mainTextureScale { set { SetTextureScale(kMainTexture, value); } }

        public void SetColor(string propertyName, Color color) { SetColor(Shader.PropertyToID(propertyName), color); }
        public void SetColor(int nameID, Color color) { INTERNAL_CALL_SetColor(this, nameID, ref color); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetColor(Material self, int nameID, ref Color color);

        public Color GetColor(string propertyName) { return GetColor(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color GetColor(int nameID);

        public void SetVector(string propertyName, Vector4 vector) { SetColor(propertyName, new Color(vector.x, vector.y, vector.z, vector.w)); }

        public Vector4 GetVector(string propertyName)
        {
            Color c = GetColor(propertyName);
            return new Vector4(c.r, c.g, c.b, c.a);
        }

        public void SetTexture(string propertyName, Texture texture) { SetTexture(Shader.PropertyToID(propertyName), texture); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetTexture(int nameID, Texture texture);
        public Texture GetTexture(string propertyName) { return GetTexture(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Texture GetTexture(int nameID);

        public void SetTextureOffset(string propertyName, Vector2 offset) { INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset); }
        public void SetTextureScale(string propertyName, Vector2 scale) { INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureOffset(Material self, string propertyName, ref Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureScale(Material self, string propertyName, ref Vector2 scale);

        public void SetMatrix(string propertyName, Matrix4x4 matrix) { SetMatrix(Shader.PropertyToID(propertyName), matrix); }
        public void SetMatrix(int nameID, Matrix4x4 matrix) { INTERNAL_CALL_SetMatrix(this, nameID, ref matrix); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(Material self, int nameID, ref Matrix4x4 matrix);

        public void SetFloat(string propertyName, float value) { SetFloat(Shader.PropertyToID(propertyName), value); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetFloat(int nameID, float value);
        public float GetFloat(string propertyName) { return GetFloat(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetFloat(int nameID);

        public void SetInt(string propertyName, int value) { SetFloat(propertyName, (float)value); }

        // Null: no buffer.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetBuffer(string propertyName, ComputeBuffer buffer);

        public bool HasProperty(string propertyName) { return HasProperty(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasProperty(int nameID);

        // The tag's value in the shader, defaultValue when it has none.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string GetTag(string tag, bool searchFallbacks, [ParameterDefault("\"\"")] string defaultValue);
        public string GetTag(string tag, bool searchFallbacks) { return GetTag(tag, searchFallbacks, ""); }

        // Passes of the shader's first subshader.
        public extern int passCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Activates one pass for immediate drawing; false for a pass out of range.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool SetPass(int pass);
    }

    // A sprite: a rectangle of a texture with borders, as the UI draws it.
    public sealed class Sprite : Object
    {
        public Rect rect { get { Rect r; INTERNAL_get_rect(out r); return r; } }
        // Raises KyvexException for a tightly packed sprite.
        public Rect textureRect { get { Rect r; INTERNAL_get_textureRect(out r); return r; } }
        // Left, bottom, right, top.
        public Vector4 border { get { Vector4 b; INTERNAL_get_border(out b); return b; } }
        public extern float pixelsPerUnit { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Texture2D texture { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rect(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_textureRect(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_border(out Vector4 value);
    }

    public static class SortingLayer
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetLayerValueFromID(int id);
    }
}

namespace KyvexEngine.Sprites
{
    // Sprite geometry for the UI.
    public static class DataUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector4 GetInnerUV(Sprite sprite);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector4 GetOuterUV(Sprite sprite);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector4 GetPadding(Sprite sprite);

        // (left + right, bottom + top) borders.
        public static Vector2 GetMinSize(Sprite sprite)
        {
            Vector2 v;
            Internal_GetMinSize(sprite, out v);
            return v;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetMinSize(Sprite sprite, out Vector2 output);
    }
}
