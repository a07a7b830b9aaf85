using System;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUITests
{
    // The vertex helper's streams, its round trip through a mesh, and the
    // defaults of the short vertex form.
    public static class VertexHelperCases
    {
        static UIVertex Vertex(float x, float y)
        {
            UIVertex v = UIVertex.simpleVert;
            v.position = new Vector3(x, y, 0);
            v.uv0 = new Vector2(x / 10, y / 10);
            return v;
        }

        static UIVertex[] Quad(float x, float y)
        {
            return new[] { Vertex(x, y), Vertex(x, y + 1), Vertex(x + 1, y + 1), Vertex(x + 1, y) };
        }

        static string Join<T>(IEnumerable<T> values) { return string.Join(",", new List<T>(values).ConvertAll(v => v.ToString()).ToArray()); }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Mesh mesh = new Mesh();
                using (VertexHelper vh = new VertexHelper())
                {
                    vh.AddUIVertexQuad(Quad(0, 0));
                    t.Same(vh.currentVertCount, 4, "one quad: 4 vertices");
                    vh.FillMesh(mesh);
                    t.Same(Join(mesh.GetIndices(0)), "0,1,2,2,3,0", "one quad: its indices");
                    List<UIVertex> stream = new List<UIVertex>();
                    vh.GetUIVertexStream(stream);
                    t.Same(stream.Count, 6, "one quad: a stream of 6 records");
                    t.Same(Join(stream.ConvertAll(v => v.position.x + "/" + v.position.y)), "0/0,0/1,1/1,1/1,1/0,0/0",
                           "the stream repeats the shared vertices");
                }

                // An unchanged read-modify-write of 2 quads: unindexed, 12 and 12.
                using (VertexHelper vh = new VertexHelper())
                {
                    vh.AddUIVertexQuad(Quad(0, 0));
                    vh.AddUIVertexQuad(Quad(5, 0));
                    t.Same(vh.currentVertCount, 8, "two quads: 8 vertices");
                    vh.FillMesh(mesh);
                }
                t.Same(mesh.vertices.Length + "/" + mesh.GetIndices(0).Length, "8/12", "two quads stored: 8 vertices, 12 indices");
                List<UIVertex> read = new List<UIVertex>();
                using (VertexHelper vh = new VertexHelper(mesh))
                    vh.GetUIVertexStream(read);
                using (VertexHelper vh = new VertexHelper())
                {
                    vh.AddUIVertexTriangleStream(read);
                    vh.FillMesh(mesh);
                }
                t.Same(mesh.vertices.Length, 12, "round trip: 12 vertices");
                t.Same(Join(mesh.GetIndices(0)), "0,1,2,3,4,5,6,7,8,9,10,11", "round trip: indices 0 to 11 in order");
                t.Same(mesh.uv[3].x + "," + mesh.uv[3].y, "0.1,0.1", "round trip keeps the texture coordinates");

                // The short form's defaults.
                using (VertexHelper vh = new VertexHelper())
                {
                    vh.AddVert(new Vector3(1, 2, 3), new Color32(10, 20, 30, 40), new Vector2(0.5f, 0.25f));
                    UIVertex v = new UIVertex();
                    vh.PopulateUIVertex(ref v, 0);
                    t.Same(v.normal, new Vector3(0, 0, -1), "AddVert stores normal (0, 0, -1)");
                    t.Same(v.tangent, new Vector4(1, 0, 0, -1), "AddVert stores tangent (1, 0, 0, -1)");
                    t.Same(v.uv1, Vector2.zero, "AddVert stores uv1 (0, 0)");
                    t.Same(v.color.g + "," + v.uv0.y, "20,0.25", "and the colour and uv0 it was given");
                    t.Raises<ArgumentOutOfRangeException>(() => vh.PopulateUIVertex(ref v, 1), "a vertex past the streams");
                }

                // A stream of 4 records: the complete triangle, then an index error.
                using (VertexHelper vh = new VertexHelper())
                {
                    List<UIVertex> four = new List<UIVertex>(Quad(0, 0));
                    t.Raises<ArgumentOutOfRangeException>(() => vh.AddUIVertexTriangleStream(four), "a stream that is no multiple of three");
                    vh.FillMesh(mesh);
                    t.Same(Join(mesh.GetIndices(0)), "0,1,2", "the complete triangle was appended");
                }

                // An empty helper empties the mesh; a disposed one cannot be used.
                VertexHelper disposed = new VertexHelper();
                disposed.FillMesh(mesh);
                t.Same(mesh.vertices.Length + "/" + mesh.GetIndices(0).Length, "0/0", "an empty helper gives an empty mesh");
                disposed.Dispose();
                t.Raises<NullReferenceException>(() => disposed.AddTriangle(0, 1, 2), "a disposed helper");
                KyvexEngine.Object.Destroy(mesh);
            });
        }
    }
}
