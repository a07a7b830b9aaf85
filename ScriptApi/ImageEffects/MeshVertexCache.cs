namespace KyvexEngine.ImageEffects
{
    // Editable copies of a mesh's vertex positions and normals, taken when
    // made and written back on request.
    public class MeshVertexCache
    {
        public Mesh mesh;
        public Vector3[] vertices;
        public Vector3[] normals;

        public MeshVertexCache(Mesh mesh)
        {
            this.mesh = mesh;
            vertices = mesh.vertices;
            normals = mesh.normals;
        }

        public void WriteBack()
        {
            mesh.vertices = vertices;
            mesh.normals = normals;
        }
    }
}
