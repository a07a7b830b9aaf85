using System.Collections.Generic;
using System.Reflection;
using KyvexEngine;

namespace KyvexTests
{
    // Calls into the mesh and mesh-filter bindings; each answers a short text.
    public static class MeshCalls
    {
        static KyvexEngine.Vector3 P(float x, float y) { return new KyvexEngine.Vector3(x, y, 0); }
        static KyvexEngine.Vector2 T(float u, float v) { return new KyvexEngine.Vector2(u, v); }

        // A triangle built from lists and arrays, read back; the second uv
        // set added from a list and removed by a null one.
        public static string Build()
        {
            Mesh m = new Mesh();
            m.SetVertices(new List<KyvexEngine.Vector3> { P(0, 0), P(2, 0), P(0, 1) });
            m.uv = new KyvexEngine.Vector2[] { T(0, 0), T(1, 0), T(0, 1) };
            m.triangles = new int[] { 0, 1, 2 };
            string text = m.vertices.Length + " x " + m.vertices[1].x + " uv " + m.uv.Length + " uv2 " + m.uv2.Length + " normals " +
                          m.normals.Length + " tris " + string.Join(",", m.triangles) + " sub0 " + m.GetIndices(0).Length;
            m.RecalculateNormals();
            m.RecalculateBounds();
            text += " normals " + m.normals.Length + " z " + m.normals[0].z + " size " + m.bounds.size.x;
            m.SetUVs(1, new List<KyvexEngine.Vector2> { T(0, 0), T(1, 1), T(1, 0) });
            text += " uv2 " + m.uv2.Length;
            m.SetUVs(1, null);
            text += " uv2 " + m.uv2.Length + " colors " + m.colors32.Length + " tangents " + m.tangents.Length;
            KyvexEngine.Object.DestroyImmediate(m);
            return text;
        }

        public static string Read(Mesh m)
        {
            return m.vertices.Length + " " + m.triangles.Length + " " + m.uv.Length;
        }

        public static void SetTriangles(Mesh m) { m.triangles = new int[] { 0, 1, 2 }; }

        public static string TriangleCount(Mesh m) { return m.triangles.Length.ToString(); }

        // The list form of the coordinate setters, called as the engine's
        // own wrappers do, with a null list.
        public static void RemoveUVs(Mesh m, int channel, int dimension)
        {
            typeof(Mesh).GetMethod("SetUVInternal", BindingFlags.NonPublic | BindingFlags.Instance)
                .Invoke(m, new object[] { null, channel, dimension });
        }

        // A filter's shared mesh, then its own instance of it.
        public static string Filter(MeshFilter filter, Mesh mesh)
        {
            filter.sharedMesh = mesh;
            string text = filter.sharedMesh.name;
            Mesh own = filter.mesh;
            text += " own " + own.name + " shared " + filter.sharedMesh.name + " same " + (filter.mesh == own);
            filter.sharedMesh = null;
            return text + " cleared " + (filter.sharedMesh == null);
        }
    }
}
