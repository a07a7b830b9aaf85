using System;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The builder of a UI graphic's mesh: six parallel vertex streams
    // (positions, colours, two texture coordinates, normals, tangents) and a
    // triangle list, written into a Mesh in one call. Made from a mesh, it
    // hands that mesh's contents back as a flat triangle list, which is how
    // mesh effects rewrite a populated mesh. Every append adds to all six
    // streams; indices are not checked. The streams come from the list pool
    // and go back at Dispose, after which the helper cannot be used: hold it
    // in a using block. Lives for one population; never shared. Main thread.
    public class VertexHelper : IDisposable
    {
        List<Vector3> m_Positions = ListPool<Vector3>.Get();
        List<Color32> m_Colors = ListPool<Color32>.Get();
        List<Vector2> m_Uv0S = ListPool<Vector2>.Get();
        List<Vector2> m_Uv1S = ListPool<Vector2>.Get();
        List<Vector3> m_Normals = ListPool<Vector3>.Get();
        List<Vector4> m_Tangents = ListPool<Vector4>.Get();
        List<int> m_Indices = ListPool<int>.Get();

        static readonly Vector4 s_DefaultTangent = new Vector4(1.0f, 0.0f, 0.0f, -1.0f);
        static readonly Vector3 s_DefaultNormal = new Vector3(0.0f, 0.0f, -1.0f);

        public VertexHelper() { }

        // The mesh's channels and the triangles of its first sub-mesh; channels
        // of different lengths give streams of different lengths.
        public VertexHelper(Mesh m)
        {
            m_Positions.AddRange(m.vertices);
            m_Colors.AddRange(m.colors32);
            m_Uv0S.AddRange(m.uv);
            m_Uv1S.AddRange(m.uv2);
            m_Normals.AddRange(m.normals);
            m_Tangents.AddRange(m.tangents);
            m_Indices.AddRange(m.GetIndices(0));
        }

        public int currentVertCount { get { return m_Positions.Count; } }

        public void Dispose()
        {
            ListPool<Vector3>.Release(m_Positions);
            ListPool<Color32>.Release(m_Colors);
            ListPool<Vector2>.Release(m_Uv0S);
            ListPool<Vector2>.Release(m_Uv1S);
            ListPool<Vector3>.Release(m_Normals);
            ListPool<Vector4>.Release(m_Tangents);
            ListPool<int>.Release(m_Indices);
            m_Positions = null;
            m_Colors = null;
            m_Uv0S = null;
            m_Uv1S = null;
            m_Normals = null;
            m_Tangents = null;
            m_Indices = null;
        }

        public void PopulateUIVertex(ref UIVertex vertex, int i)
        {
            vertex.position = m_Positions[i];
            vertex.color = m_Colors[i];
            vertex.uv0 = m_Uv0S[i];
            vertex.uv1 = m_Uv1S[i];
            vertex.normal = m_Normals[i];
            vertex.tangent = m_Tangents[i];
        }

        public void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent)
        {
            m_Positions.Add(position);
            m_Colors.Add(color);
            m_Uv0S.Add(uv0);
            m_Uv1S.Add(uv1);
            m_Normals.Add(normal);
            m_Tangents.Add(tangent);
        }

        public void AddVert(Vector3 position, Color32 color, Vector2 uv0)
        {
            AddVert(position, color, uv0, Vector2.zero, s_DefaultNormal, s_DefaultTangent);
        }

        public void AddVert(UIVertex v) { AddVert(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent); }

        public void AddTriangle(int idx0, int idx1, int idx2)
        {
            m_Indices.Add(idx0);
            m_Indices.Add(idx1);
            m_Indices.Add(idx2);
        }

        // The first four records, as triangles (0, 1, 2) and (2, 3, 0) after the vertices already there.
        public void AddUIVertexQuad(UIVertex[] verts)
        {
            int start = currentVertCount;
            for (int i = 0; i < 4; i++)
                AddVert(verts[i]);
            AddTriangle(start, start + 1, start + 2);
            AddTriangle(start + 2, start + 3, start);
        }

        // Three records a triangle; a list whose length is no multiple of
        // three fails (index out of range) after its complete triangles.
        public void AddUIVertexTriangleStream(List<UIVertex> verts)
        {
            for (int i = 0; i < verts.Count; i += 3)
            {
                int start = currentVertCount;
                AddVert(verts[i]);
                AddVert(verts[i + 1]);
                AddVert(verts[i + 2]);
                AddTriangle(start, start + 1, start + 2);
            }
        }

        // The triangle list unindexed: three records a triangle, shared vertices repeated.
        public void GetUIVertexStream(List<UIVertex> stream)
        {
            stream.Clear();
            UIVertex vertex = new UIVertex();
            for (int i = 0; i < m_Indices.Count; i++)
            {
                PopulateUIVertex(ref vertex, m_Indices[i]);
                stream.Add(vertex);
            }
        }

        // Replaces the mesh's contents by the streams, one sub-mesh of triangles.
        public void FillMesh(Mesh mesh)
        {
            mesh.Clear();
            mesh.SetVertices(m_Positions);
            mesh.SetColors(m_Colors);
            mesh.SetUVs(0, m_Uv0S);
            mesh.SetUVs(1, m_Uv1S);
            mesh.SetNormals(m_Normals);
            mesh.SetTangents(m_Tangents);
            mesh.SetTriangles(m_Indices, 0);
            mesh.RecalculateBounds();
        }
    }
}
