using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // Four shadows, offset diagonally in the four directions, behind the
    // graphic's own triangles.
    [ComponentMenu("UI/Effects/Outline", 15)]
    public class Outline : Shadow
    {
        protected Outline() { }

        public override void ModifyMesh(Mesh mesh)
        {
            if (!IsActive())
                return;
            List<UIVertex> verts = ReadTriangles(mesh);
            int n = verts.Count;
            int neededCapacity = n * 5;
            if (verts.Capacity < neededCapacity)
                verts.Capacity = neededCapacity;
            float x = effectDistance.x, y = effectDistance.y;
            ApplyShadowZeroAlloc(verts, effectColor, 0, n, x, y);
            ApplyShadowZeroAlloc(verts, effectColor, n, 2 * n, x, -y);
            ApplyShadowZeroAlloc(verts, effectColor, 2 * n, 3 * n, -x, y);
            ApplyShadowZeroAlloc(verts, effectColor, 3 * n, 4 * n, -x, -y);
            WriteTriangles(mesh, verts);
        }
    }
}
