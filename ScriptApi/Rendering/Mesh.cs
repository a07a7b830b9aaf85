using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // A mesh asset; all data lives in the engine mesh. Getters return new
    // arrays; the list forms hand the list itself to the engine, which uses
    // only its first Count elements. A mesh that is not readable logs and
    // changes nothing. Main thread only.
    public sealed class Mesh : Object
    {
        public Mesh() { Internal_Create(this); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Create(Mesh mono);

        // keepVertexLayout: keep the channels, drop the data.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Clear([ParameterDefault("true")] bool keepVertexLayout);
        public void Clear() { Clear(true); }

        public extern Vector3[] vertices { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Vector3[] normals { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Vector4[] tangents { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Vector2[] uv { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Vector2[] uv2 { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Color32[] colors32 { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // All submeshes one after the other; setting makes one submesh.
        public extern int[] triangles { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public void SetVertices(List<Vector3> inVertices) { SetVerticesInternal(inVertices); }
        public void SetNormals(List<Vector3> inNormals) { SetNormalsInternal(inNormals); }
        public void SetTangents(List<Vector4> inTangents) { SetTangentsInternal(inTangents); }
        public void SetColors(List<Color32> inColors) { SetColors32Internal(inColors); }
        // Two components per coordinate.
        public void SetUVs(int channel, List<Vector2> uvs) { SetUVInternal(uvs, channel, 2); }
        // The submesh count stays as it was.
        public void SetTriangles(List<int> inTriangles, int submesh) { SetTrianglesInternal(inTriangles, submesh); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetVerticesInternal(object vertices);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetNormalsInternal(object normals);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetTangentsInternal(object tangents);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetColors32Internal(object colors);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetUVInternal(object uvs, int channel, int dim);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetTrianglesInternal(object triangles, int submesh);

        public Bounds bounds { get { Bounds b; INTERNAL_get_bounds(out b); return b; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_bounds(out Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RecalculateBounds();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RecalculateNormals();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int[] GetIndices(int submesh);
    }

    // The skinning influences of one vertex, in the order the engine
    // serializes them: four weights, then four bone indices.
    [StructLayout(LayoutKind.Sequential)]
    public struct BoneWeight
    {
        float m_Weight0;
        float m_Weight1;
        float m_Weight2;
        float m_Weight3;
        int m_BoneIndex0;
        int m_BoneIndex1;
        int m_BoneIndex2;
        int m_BoneIndex3;

        public float weight0 { get { return m_Weight0; } set { m_Weight0 = value; } }
        public float weight1 { get { return m_Weight1; } set { m_Weight1 = value; } }
        public float weight2 { get { return m_Weight2; } set { m_Weight2 = value; } }
        public float weight3 { get { return m_Weight3; } set { m_Weight3 = value; } }
        public int boneIndex0 { get { return m_BoneIndex0; } set { m_BoneIndex0 = value; } }
        public int boneIndex1 { get { return m_BoneIndex1; } set { m_BoneIndex1 = value; } }
        public int boneIndex2 { get { return m_BoneIndex2; } set { m_BoneIndex2 = value; } }
        public int boneIndex3 { get { return m_BoneIndex3; } set { m_BoneIndex3 = value; } }

        Vector4 Weights { get { return new Vector4(m_Weight0, m_Weight1, m_Weight2, m_Weight3); } }

        bool SameIndices(BoneWeight other)
        {
            return m_BoneIndex0 == other.m_BoneIndex0 && m_BoneIndex1 == other.m_BoneIndex1 && m_BoneIndex2 == other.m_BoneIndex2 &&
                   m_BoneIndex3 == other.m_BoneIndex3;
        }

        // Tolerant: the weights within 1e-5 of each other as a four-vector.
        public static bool operator==(BoneWeight a, BoneWeight b)
        {
            Vector4 d = a.Weights - b.Weights;
            return a.SameIndices(b) && Vector4.SqrMagnitude(d) < FloatBits.kVectorTolerance;
        }

        public static bool operator!=(BoneWeight a, BoneWeight b) { return !(a == b); }

        // Exact: each weight by float equality, where NaN equals NaN.
        public override bool Equals(object other)
        {
            if (!(other is BoneWeight))
                return false;
            BoneWeight o = (BoneWeight)other;
            return SameIndices(o) && m_Weight0.Equals(o.m_Weight0) && m_Weight1.Equals(o.m_Weight1) && m_Weight2.Equals(o.m_Weight2) &&
                   m_Weight3.Equals(o.m_Weight3);
        }

        public override int GetHashCode()
        {
            return (m_BoneIndex1 << 2) ^ m_BoneIndex0 ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^ (FloatBits.Of(m_Weight0) << 5) ^
                   (FloatBits.Of(m_Weight1) << 4) ^ (FloatBits.Of(m_Weight2) >> 4) ^ (FloatBits.Of(m_Weight3) >> 3);
        }
    }

    // Holds the mesh that the game object's mesh renderer draws.
    public sealed class MeshFilter : Component
    {
        // The filter's own copy, made on first read.
        public extern Mesh mesh { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Mesh sharedMesh { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    // Draws its game object with a list of materials.
    public class Renderer : Component
    {
        public extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The renderer's own instance of the first material, copied on first read.
        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Material sharedMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Material[] materials { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Material[] sharedMaterials { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int sortingLayerID { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int sortingOrder { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The baked lightmap's index among LightmapSettings.lightmaps; 65534 and 65535: none.
        public extern int lightmapIndex { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // World-space bounds.
        public Bounds bounds { get { Bounds b; INTERNAL_get_bounds(out b); return b; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_bounds(out Bounds value);
    }

    // Draws a sprite; sorted among the 2D objects by its sorting layer and order.
    public sealed class SpriteRenderer : Renderer
    {
    }

    // A camera's skybox material.
    public sealed class Skybox : Behaviour
    {
        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    // One baked lightmap: its colour texture and its indirect (directional) one.
    public sealed class LightmapData
    {
        public Texture2D lightmapFar;
        public Texture2D lightmapNear;
    }

    // The lightmaps of the loaded scenes (an added scene's follow those held).
    public sealed class LightmapSettings : Object
    {
        public static LightmapData[] lightmaps
        {
            get
            {
                LightmapData[] result = new LightmapData[INTERNAL_GetLightmapCount()];
                for (int i = 0; i < result.Length; ++i)
                {
                    result[i] = new LightmapData();
                    result[i].lightmapFar = INTERNAL_GetLightmap(i, false);
                    result[i].lightmapNear = INTERNAL_GetLightmap(i, true);
                }
                return result;
            }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_GetLightmapCount();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Texture2D INTERNAL_GetLightmap(int index, bool indirect);
    }

    // A door of the scene's occlusion data: closed, the areas behind it are hidden.
    public sealed class OcclusionPortal : Component
    {
        public extern bool open { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public enum FogMode
    {
        Linear = 1,
        Exponential = 2,
        ExponentialSquared = 3
    }

    public enum ColorSpace
    {
        Uninitialized = -1,
        Gamma = 0,
        Linear = 1
    }

    // Fog of the current scene.
    public sealed class RenderSettings : Object
    {
        public static extern FogMode fogMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float fogDensity { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float fogStartDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float fogEndDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    public sealed class QualitySettings : Object
    {
        public static extern int pixelLightCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // Gamma when the device cannot render in sRGB.
        public static extern ColorSpace activeColorSpace { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
