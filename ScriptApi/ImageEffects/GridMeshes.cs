namespace KyvexEngine.ImageEffects
{
    // A process-wide cache of meshes holding one degenerate primitive per
    // cell of a W x H grid (every vertex of a cell at the cell's corner), so
    // that a shader can expand each into a sprite. Rebuilt when the cell
    // count changes or a mesh was destroyed; released only by ReleaseMeshes.
    // Main thread only.
    internal sealed class GridMeshCache
    {
        readonly int m_VerticesPerCell;  // 4 quads, 3 triangles
        readonly int m_CellsPerMesh;     // 65000 indices a mesh
        internal Mesh[] meshes;
        internal int currentCells;

        internal GridMeshCache(int verticesPerCell, int cellsPerMesh)
        {
            m_VerticesPerCell = verticesPerCell;
            m_CellsPerMesh = cellsPerMesh;
        }

        internal bool CacheValid()
        {
            if (meshes == null)
                return false;
            foreach (Mesh mesh in meshes)
                if (!mesh)
                    return false;
            return true;
        }

        internal Mesh[] MeshesFor(int width, int height)
        {
            if (CacheValid() && currentCells == width * height)
                return meshes;
            int total = width * height;
            currentCells = total;
            int count = Mathf.CeilToInt((float)total / (float)m_CellsPerMesh);
            meshes = new Mesh[count];
            for (int i = 0; i * m_CellsPerMesh < total; ++i)
            {
                int n = Mathf.FloorToInt(Mathf.Clamp(total - i * m_CellsPerMesh, 0, m_CellsPerMesh));
                meshes[i] = BuildGridMesh(n, i * m_CellsPerMesh, width, height);
            }
            return meshes;
        }

        internal Mesh BuildGridMesh(int count, int firstCell, int width, int height)
        {
            Mesh mesh = new Mesh();
            mesh.hideFlags = HideFlags.DontSave;
            int vertexCount = count * m_VerticesPerCell;
            var vertices = new Vector3[vertexCount];
            var uv = new Vector2[vertexCount];
            var uv2 = new Vector2[vertexCount];
            int indicesPerCell = m_VerticesPerCell == 4 ? 6 : 3;
            var indices = new int[count * indicesPerCell];
            for (int i = 0; i < count; ++i)
            {
                int cell = firstCell + i;
                float x = Mathf.Floor(cell % width) / width;
                float y = Mathf.Floor(cell / width) / height;
                var position = new Vector3(x * 2 - 1, y * 2 - 1, 1.0f);
                int v = i * m_VerticesPerCell;
                for (int k = 0; k < m_VerticesPerCell; ++k)
                {
                    vertices[v + k] = position;
                    uv2[v + k] = new Vector2(x, y);
                }
                uv[v] = new Vector2(0, 0);
                uv[v + 1] = new Vector2(1, 0);
                uv[v + 2] = new Vector2(0, 1);
                int first = i * indicesPerCell;
                indices[first] = v;
                indices[first + 1] = v + 1;
                indices[first + 2] = v + 2;
                if (m_VerticesPerCell == 4)
                {
                    uv[v + 3] = new Vector2(1, 1);
                    indices[first + 3] = v + 1;
                    indices[first + 4] = v + 2;
                    indices[first + 5] = v + 3;
                }
            }
            mesh.vertices = vertices;
            mesh.triangles = indices;
            mesh.uv = uv;
            mesh.uv2 = uv2;
            return mesh;
        }

        internal void ReleaseMeshes()
        {
            if (meshes == null)
                return;
            for (int i = 0; i < meshes.Length; ++i)
            {
                if (meshes[i])
                    Object.DestroyImmediate(meshes[i]);
                meshes[i] = null;
            }
            meshes = null;
        }
    }

    // Grids of degenerate quads, at most 10833 a mesh (65000 / 6 indices).
    public static class QuadGridMeshes
    {
        internal const int kQuadsPerMesh = 10833;
        static readonly GridMeshCache s_Cache = new GridMeshCache(4, kQuadsPerMesh);

        public static bool CacheValid() { return s_Cache.CacheValid(); }
        public static Mesh[] MeshesFor(int width, int height) { return s_Cache.MeshesFor(width, height); }
        public static Mesh BuildGridMesh(int count, int firstCell, int width, int height) { return s_Cache.BuildGridMesh(count, firstCell, width, height); }
        public static void ReleaseMeshes() { s_Cache.ReleaseMeshes(); }
    }

    // Grids of degenerate triangles, at most 21666 a mesh (65000 / 3 indices).
    public static class TriangleGridMeshes
    {
        internal const int kTrianglesPerMesh = 21666;
        static readonly GridMeshCache s_Cache = new GridMeshCache(3, kTrianglesPerMesh);

        public static bool CacheValid() { return s_Cache.CacheValid(); }
        public static Mesh[] MeshesFor(int width, int height) { return s_Cache.MeshesFor(width, height); }
        public static Mesh BuildGridMesh(int count, int firstCell, int width, int height) { return s_Cache.BuildGridMesh(count, firstCell, width, height); }
        public static void ReleaseMeshes() { s_Cache.ReleaseMeshes(); }
    }
}
