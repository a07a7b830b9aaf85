using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // A behaviour whose OnRenderImage counts the camera's calls and copies.
    public class CountingEffect : MonoBehaviour
    {
        public int calls;

        [ImageEffectOpaque]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            ++calls;
            Graphics.Blit(source, destination);
        }
    }

    // The drawing helper's frame, the grid-mesh caches, the camera's call of
    // OnRenderImage and the curve evaluation the effects use.
    public static class DrawingCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                // EffectDrawing is no effect: its frame copies the source.
                {
                    GameObject host = Fixture.CameraObject("drawing");
                    EffectDrawing drawing = host.AddComponent<EffectDrawing>();
                    RenderTexture source = Fixture.Gradient(32, 32);
                    RenderTexture destination = Fixture.Target(32, 32);
                    t.Same(Fixture.Frame(drawing, source, destination), "copy src -> dst\n", "EffectDrawing copies");
                    t.That(Fixture.MaxDifference(Fixture.Read(destination), Fixture.Read(source)) == 0, "the copy is exact");

                    // A screen quad over the whole target draws every pass.
                    EffectDrawing.DrawScreenQuad(0, 1, 0, 1, source, destination, new Material(Fixture.Find("Hidden/Pass Markers")));
                    Color32 drawn = Fixture.Read(destination)[500];
                    t.Same(Fixture.Text(drawn), "200,55,0,255", "the screen quad's last pass shows");
                    Object.DestroyImmediate(host);
                }

                // Quad grids: 10833 quads a mesh at most.
                QuadGridMeshes.ReleaseMeshes();
                Mesh[] hundred = QuadGridMeshes.MeshesFor(100, 100);
                t.Same(hundred.Length, 1, "100 x 100 needs one mesh");
                t.Same(hundred[0].vertices.Length, 40000, "of 10000 quads");
                t.Same(hundred[0].triangles.Length, 60000, "six indices a quad");
                Vector3[] vertices = hundred[0].vertices;
                Vector2[] uv2 = hundred[0].uv2;
                t.That(vertices[0] == new Vector3(-1, -1, 1) && vertices[3] == new Vector3(-1, -1, 1), "cell (0, 0) is at (-1, -1, 1)");
                t.That(uv2[0] == new Vector2(0, 0), "cell (0, 0) has uv2 (0, 0)");
                t.That(vertices[4 * 101] == new Vector3(-1 + 2 * 0.01f, -1 + 2 * 0.01f, 1), "cell (1, 1) of 100 x 100");
                int[] indices = hundred[0].triangles;
                t.That(indices[6] == 4 && indices[7] == 5 && indices[8] == 6 && indices[9] == 5 && indices[10] == 6 && indices[11] == 7,
                       "quad 1's indices");
                t.That(QuadGridMeshes.MeshesFor(100, 100) == hundred, "the same W x H twice builds nothing");
                t.That(QuadGridMeshes.CacheValid(), "the cache is valid");
                Mesh[] wide = QuadGridMeshes.MeshesFor(200, 100);
                t.Same(wide.Length, 2, "200 x 100 needs two meshes");
                t.Same(wide[0].vertices.Length / 4 + "," + wide[1].vertices.Length / 4, "10833,9167", "of 10833 and 9167 quads");
                QuadGridMeshes.ReleaseMeshes();
                t.Same(QuadGridMeshes.CacheValid(), false, "after ReleaseMeshes the cache is invalid");
                t.That(!wide[0] && !wide[1], "ReleaseMeshes destroys the meshes");
                t.That(QuadGridMeshes.MeshesFor(200, 100) != wide, "the next request builds anew");
                QuadGridMeshes.ReleaseMeshes();

                // Triangle grids: 21666 triangles a mesh at most.
                Mesh[] triangles = TriangleGridMeshes.MeshesFor(200, 200);
                t.Same(triangles.Length + ":" + triangles[0].vertices.Length / 3 + "," + triangles[1].vertices.Length / 3, "2:21666,18334",
                       "200 x 200 triangles");
                TriangleGridMeshes.ReleaseMeshes();

                // A camera calls OnRenderImage of its enabled behaviours.
                {
                    GameObject host = new GameObject("rendering camera");
                    host.AddComponent<Camera>();
                    CountingEffect counting = host.AddComponent<CountingEffect>();
                    Frames.Tick(2);
                    t.That(counting.calls >= 2, "the camera calls OnRenderImage every frame: " + counting.calls);
                    counting.enabled = false;
                    int calls = counting.calls;
                    Frames.Tick(1);
                    t.Same(counting.calls, calls, "a disabled behaviour leaves the chain");
                    Object.DestroyImmediate(host);
                }

                // Curves evaluate between their keys and clamp outside.
                AnimationCurve curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1));
                t.Near(curve.Evaluate(0.5f), 0.5f, 1e-6f, "a curve halfway");
                t.Same(curve.Evaluate(2), 1.0f, "a curve after its last key");
                t.Same(new AnimationCurve().Evaluate(0.5f), 0.0f, "a curve without keys");
            });
        }
    }
}
