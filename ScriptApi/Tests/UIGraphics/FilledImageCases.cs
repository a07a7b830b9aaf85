using System;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUITests
{
    // The filled image: bars and radial wedges by amount, origin and
    // direction, over a 100 x 100 rect from (0, 0) with UV 0..1.
    public static class FilledImageCases
    {
        sealed class Fill
        {
            public Image image;
            public MeshRecorder mesh;

            public Fill(string name, UIGraphicsAssets assets)
            {
                GameObject gameObject = UIScene.Make(name, 100, 100);
                ((RectTransform)gameObject.transform).pivot = Vector2.zero;
                mesh = gameObject.AddComponent<MeshRecorder>();
                image = gameObject.AddComponent<Image>();
                image.sprite = assets.wide;
                image.type = Image.ImageType.Filled;
            }

            public Fill Set(Image.FillMethod method, int origin, float amount, bool clockwise = true)
            {
                image.fillMethod = method;
                image.fillOrigin = origin;
                image.fillAmount = amount;
                image.fillClockwise = clockwise;
                UIScene.Rebuild();
                return this;
            }

            // "x,y" of the vertices first..first+3 (two decimals).
            public string Quad(int first = 0)
            {
                return Corners(mesh.positions.ConvertAll(p => new Vector2(p.x, p.y)), first);
            }

            public string QuadUvs(int first = 0) { return Corners(mesh.uvs, first); }

            static string Corners(List<Vector2> points, int first)
            {
                List<string> texts = new List<string>();
                for (int i = first; i < first + 4 && i < points.Count; i++)
                    texts.Add(Math.Round(points[i].x, 2) + "," + Math.Round(points[i].y, 2));
                return string.Join(" ", texts.ToArray());
            }
        }

        static readonly Image.FillMethod[] kMethods =
        {
            Image.FillMethod.Horizontal, Image.FillMethod.Vertical, Image.FillMethod.Radial90,
            Image.FillMethod.Radial180, Image.FillMethod.Radial360
        };

        static void Amounts(CaseTable t, Fill fill)
        {
            foreach (Image.FillMethod method in kMethods)
            {
                t.Same(fill.Set(method, 0, 0.0005f).mesh.vertexCount, 0, method + " at 0.0005: an empty mesh");
                fill.Set(method, 0, 1f);
                t.Same(fill.mesh.vertexCount + " " + fill.mesh.Extent(), "4 0,0-100,100", method + " at 1: the whole quad");
            }
        }

        static void Bars(CaseTable t, Fill fill)
        {
            fill.Set(Image.FillMethod.Horizontal, 0, 0.25f);
            t.Same(fill.Quad() + " / " + fill.QuadUvs(), "0,0 0,100 25,100 25,0 / 0,0 0,1 0.25,1 0.25,0",
                   "horizontal from the left at 0.25: x 0..25 with U 0..0.25");
            fill.Set(Image.FillMethod.Horizontal, 1, 0.25f);
            t.Same(fill.Quad() + " / " + fill.QuadUvs(), "75,0 75,100 100,100 100,0 / 0.75,0 0.75,1 1,1 1,0",
                   "from the right: x 75..100 with U 0.75..1");
            fill.Set(Image.FillMethod.Vertical, 1, 0.5f);
            t.Same(fill.Quad(), "0,50 0,100 100,100 100,50", "vertical from the top at 0.5");
            fill.Set(Image.FillMethod.Vertical, 2, 0.5f);
            t.Same(fill.image.fillOrigin + " " + fill.Quad(), "0 0,0 0,50 100,50 100,0",
                   "vertical origin 2 is stored as 0 and fills from the bottom");
        }

        static void Radials(CaseTable t, Fill fill)
        {
            fill.Set(Image.FillMethod.Radial90, 0, 0.5f);
            t.Same(fill.mesh.vertexCount + " " + fill.Quad() + " / " + fill.QuadUvs(),
                   "4 0,0 0,100 100,100 100,100 / 0,0 0,1 1,1 1,1",
                   "radial 90 at 0.5 clockwise: the triangle lower-left, upper-left, upper-right, UVs alike");
            fill.Set(Image.FillMethod.Radial90, 0, 0.5f, false);
            t.Same(fill.Quad(), "0,0 100,100 100,100 100,0", "counter-clockwise: the other triangle");

            fill.Set(Image.FillMethod.Radial360, 0, 0.25f);
            t.Same(fill.mesh.vertexCount + " " + fill.Quad(), "4 0,0 0,50 50,50 50,0",
                   "radial 360 from the bottom at 0.25: only the lower-left quadrant, whole");
            fill.Set(Image.FillMethod.Radial360, 0, 0.3f);
            t.Same(fill.mesh.vertexCount + " " + fill.Quad(4), "8 0,50 0,66.25 0,66.25 50,50",
                   "at 0.3 a wedge of 18 degrees in the upper-left quadrant joins it");

            fill.Set(Image.FillMethod.Radial180, 0, 0.5f);
            t.Same(fill.mesh.vertexCount + " " + fill.Quad(), "4 0,0 0,100 50,100 50,0",
                   "radial 180 from the bottom at 0.5: exactly the left half; the other half's cut draws nothing");
            fill.Set(Image.FillMethod.Radial180, 1, 0.5f);
            t.Same(fill.mesh.vertexCount + " " + fill.Quad(), "4 0,50 0,100 100,100 100,50",
                   "from the left edge: the upper half");

            fill.Set(Image.FillMethod.Radial90, 0, 0.9995f, false);
            t.Same(fill.Quad(), "0,0 0,100 100,100 100,0", "0.9995 not inverted (counter-clockwise about corner 0): drawn whole");
            fill.Set(Image.FillMethod.Radial90, 0, 0.9995f, true);
            t.Same(fill.Quad(), "0,0 0,100 100,100 100,0.08", "inverted: cut to an almost full wedge");
        }

        // An origin outside the method's corners used to reach the rebuild
        // and index past the four corners.
        static void Origins(CaseTable t, Fill fill)
        {
            fill.Set(Image.FillMethod.Radial90, 7, 0.5f);
            t.Same(fill.image.fillOrigin + " " + fill.mesh.vertexCount, "0 4", "radial 90 given origin 7: stored as 0, rebuilt");
            fill.Set(Image.FillMethod.Radial180, -1, 0.5f);
            t.Same(fill.image.fillOrigin + " " + fill.mesh.vertexCount, "0 4", "radial 180 given origin -1: stored as 0");
            fill.Set(Image.FillMethod.Radial360, 3, 0.5f);
            t.Same(fill.image.fillOrigin, 3, "radial 360 keeps origin 3");
            fill.Set(Image.FillMethod.Horizontal, 1, 0.5f);
            t.Same(fill.image.fillOrigin, 1, "horizontal keeps origin 1");
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Frames.Tick(2);
                Fill fill = new Fill("Filled", UIScene.assets);
                Amounts(t, fill);
                Bars(t, fill);
                Radials(t, fill);
                Origins(t, fill);
            });
        }
    }
}
