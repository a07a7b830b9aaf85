using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // Writes each vertex's local x and y into texture coordinate channel 1,
    // for materials that need the position. Nothing else in the mesh changes.
    [ComponentMenu("UI/Effects/Position As UV1", 16)]
    public class PositionAsUV1 : BaseMeshEffect
    {
        protected PositionAsUV1() { }

        public override void ModifyMesh(Mesh mesh)
        {
            if (!IsActive())
                return;
            Vector3[] positions = mesh.vertices;
            List<Vector2> uvs = ListPool<Vector2>.Get();
            for (int i = 0; i < positions.Length; i++)
                uvs.Add(new Vector2(positions[i].x, positions[i].y));
            mesh.SetUVs(1, uvs);
            ListPool<Vector2>.Release(uvs);
        }
    }
}
