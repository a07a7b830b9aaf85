using System;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.Rendering;

namespace KyvexEngineTests
{
    public static class MeshTextureCases
    {
        static BoneWeight Weight(float w0, float w1)
        {
            BoneWeight b = new BoneWeight();
            b.weight0 = w0;
            b.weight1 = w1;
            b.boneIndex0 = 3;
            b.boneIndex1 = 7;
            return b;
        }

        static void BoneWeights(CaseTable t)
        {
            // (weights a, weights b, ==, Equals)
            var rows = new[] {
                Tuple.Create(Weight(0.5f, 0.5f), Weight(0.5f, 0.5f), true, true),
                Tuple.Create(Weight(0.5f, 0.5f), Weight(0.500001f, 0.5f), true, false),
                Tuple.Create(Weight(float.NaN, 0.5f), Weight(float.NaN, 0.5f), false, true),
                Tuple.Create(Weight(0.5f, 0.5f), Weight(0.51f, 0.5f), false, false),
            };
            foreach (var row in rows)
            {
                t.Same(row.Item1 == row.Item2, row.Item3, "== of " + row.Item1.weight0 + " and " + row.Item2.weight0);
                t.Same(row.Item1 != row.Item2, !row.Item3, "!= of " + row.Item1.weight0 + " and " + row.Item2.weight0);
                t.Same(row.Item1.Equals(row.Item2), row.Item4, "Equals of " + row.Item1.weight0 + " and " + row.Item2.weight0);
            }
            BoneWeight other = Weight(0.5f, 0.5f);
            other.boneIndex3 = 1;
            t.That(!(Weight(0.5f, 0.5f) == other), "different bone indices are unequal");
            t.That(!Weight(0.5f, 0.5f).Equals((object)0.5f), "another type is unequal");
            // (7 << 2) ^ 3 ^ (bits(0.5) << 5) ^ (bits(0.25) << 4)
            int expected = (7 << 2) ^ 3 ^ (CaseTable.Bits(0.5f) << 5) ^ (CaseTable.Bits(0.25f) << 4);
            t.Same(Weight(0.5f, 0.25f).GetHashCode(), expected, "bone weight hash");
        }

        // The list forms hand the list itself on: the engine reads its count, not its capacity.
        static void MeshLists(CaseTable t)
        {
            Mesh mesh = new Mesh();
            var vertices = new List<Vector3>(16) { Vector3.zero, Vector3.one, Vector3.up };
            mesh.SetVertices(vertices);
            mesh.SetUVs(1, new List<Vector2>(4) { Vector2.zero });
            mesh.SetTriangles(new List<int>(8) { 0, 1, 2 }, 1);
            mesh.SetVertices(null);
            t.Same(CallLog.Take(), "SetVertices 3/16\nSetUV 1/4 1 2\nSetTriangles 3/8 1\nSetVertices null\n", "list forms");
        }

        static void Textures(CaseTable t)
        {
            Texture2D wide = new Texture2D(100, 20);
            Texture2D small = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            t.Same(CallLog.Take(), "CreateTexture2D 100 20 5 1 0 0\nCreateTexture2D 4 4 4 0 0 0\n", "creation defaults");
            wide.GetPixels(3);
            small.GetPixels(3);
            wide.GetPixels();
            t.Same(CallLog.Take(), "GetPixels 0 0 12 2 3\nGetPixels 0 0 1 1 3\nGetPixels 0 0 100 20 0\n", "mip blocks never below 1");
            Texture asTexture = wide;
            t.Raises<Exception>(() => asTexture.width = 5, "a texture's width is read-only");

            RenderTexture.GetTemporary(256, 256);
            RenderTexture.GetTemporary(64, 32, 24);
            t.Same(CallLog.Take(), "GetTemporary 256 256 0 7 0 1\nGetTemporary 64 32 24 7 0 1\n", "temporary defaults");

            foreach (int space in new[] { 0, 1 })
            {
                RenderingFixture.SetColorSpace(space);
                RenderTexture rt = new RenderTexture(64, 32, 24);
                t.Same(CallLog.Take(), "SetDepth 24\nSetSRGBReadWrite " + space + "\n", "sRGB exactly in linear space, space " + space);
                t.Same(rt.format, RenderTextureFormat.Default, "default format");
                t.Same(rt.width * 1000 + rt.height, 64032, "render texture size");
            }
            RenderingFixture.SetColorSpace(0);

            RenderTexture target = new RenderTexture(8, 8, 0);
            Graphics.SetRenderTarget(target);
            NativeFixture.Release(target);
            RenderBuffer none = target.colorBuffer;
            t.Same((int)RenderingFixture.Field(none, "m_RenderTextureInstanceID"), 0, "colour buffer of a dead texture: no ID");
            t.Same((IntPtr)RenderingFixture.Field(none, "m_BufferPtr"), IntPtr.Zero, "colour buffer of a dead texture: no buffer");
            Graphics.SetRenderTarget(target);
            Graphics.SetRenderTarget(null);
            t.Same(CallLog.Take(), "SetDepth 0\nSetSRGBReadWrite 0\nSetRT 1 0 -1\nSetNullRT\nSetNullRT\n", "render targets");
        }

        static void Materials(CaseTable t)
        {
            Material m = new Material((Shader)null);
            m.SetVector("_Tint", new Vector4(1, 2, 3, 4));
            Color c = m.GetColor("_Tint");
            t.Same(c.r * 1000 + c.g * 100 + c.b * 10 + c.a, 1234.0f, "a vector read as a colour");
            t.Same(m.GetVector("_Tint").w, 4.0f, "and back as a vector");
            m.SetInt("_Count", 3);
            t.Bits(m.GetFloat("_Count"), 3.0f, "integers are stored as floats");
            t.Same(m.GetFloat(Shader.PropertyToID("_Count")), 3.0f, "by name and by ID alike");
        }

        static void Harmonics(CaseTable t)
        {
            SphericalHarmonicsL2 sh = new SphericalHarmonicsL2();
            sh[0, 4] = 2.0f;
            sh.Clear();
            t.Same(sh.GetHashCode(), -196692169, "hash of a cleared value");
            t.That(sh == new SphericalHarmonicsL2(), "cleared equals the default");

            sh[1, 9] = 6.0f;
            t.Same(sh[2, 0], 6.0f, "[1, 9] is element 18");
            t.Raises<IndexOutOfRangeException>(() => { float x = sh[2, 9]; }, "[2, 9]");
            t.Raises<IndexOutOfRangeException>(() => sh[0, -1] = 1.0f, "[0, -1]");

            SphericalHarmonicsL2 twice = sh * 2.0f + 0.0f * sh;
            t.Same(twice[2, 0], 12.0f, "scaled and added");
            t.That(twice != sh && twice.Equals((object)(2.0f * sh)), "scaling from either side");

            SphericalHarmonicsL2 a = new SphericalHarmonicsL2(), b = new SphericalHarmonicsL2();
            a[0, 3] = float.NaN;
            b[0, 3] = float.NaN;
            t.That(a != b && !a.Equals(b), "NaN is never equal");

            CallLog.Take();
            sh.AddDirectionalLight(new Vector3(0, 1, 0), new Color(0.25f, 0.5f, 0.75f, 1.0f), 0.5f);
            t.Same(CallLog.Take(), "AddDirectionalLight 0.25 0.5 0.75 1\n", "intensity 0.5 passes the colour as it is");
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                CallLog.Take();
                BoneWeights(t);
                MeshLists(t);
                Textures(t);
                Materials(t);
                Harmonics(t);
            });
        }
    }
}
