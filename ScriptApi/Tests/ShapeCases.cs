using System;
using KyvexEngine;

namespace KyvexEngineTests
{
    public static class ShapeCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Colors(t);
                Rects(t);
                BoxesRaysPlanes(t);
            });
        }

        static void Colors(CaseTable t)
        {
            Color32 bytes = new Color(0.5f, 1, 1.5f, -0.2f);
            t.That(bytes.r == 127 && bytes.g == 255 && bytes.b == 255 && bytes.a == 0, "Color32 of Color(0.5, 1, 1.5, -0.2)");
            Color32 nanBytes = new Color(float.NaN, -0.0f, 0, 0);
            t.That(nanBytes.r == 0 && nanBytes.g == 0, "NaN and -0 give 0");
            t.Same(bytes.ToString(), "RGBA(127, 255, 255, 0)", "Color32 text");
            Color back = new Color32(255, 0, 128, 255);
            t.Bits(back.r, 1.0f, "r");
            t.Bits(back.g, 0.0f, "g");
            t.Bits(back.b, 0.5019608f, "b");
            t.Bits(back.a, 1.0f, "a");
            t.Raises<IndexOutOfRangeException>(() => { float f = Color.red[4]; }, "Color[4]");
            t.Same(Color.grey, Color.gray, "grey is gray");
            t.Same(new Color(1, 2, 3).a, 1.0f, "three channels give alpha 1");
        }

        static void Rects(CaseTable t)
        {
            Rect r = new Rect(0, 0, 10, 10);
            var contains = new[] {
                Tuple.Create(r, new Vector2(0, 0), true), Tuple.Create(r, new Vector2(10, 5), false),
                Tuple.Create(r, new Vector2(5, 10), false), Tuple.Create(r, new Vector2(9.999f, 9.999f), true),
                Tuple.Create(new Rect(0, 0, -10, 10), new Vector2(-5, 5), false),
            };
            for (int i = 0; i < contains.Length; i++)
                t.Same(contains[i].Item1.Contains(contains[i].Item2), contains[i].Item3, "Contains row " + i);
            var overlaps = new[] { Tuple.Create(new Rect(10, 0, 5, 5), false), Tuple.Create(new Rect(9.5f, 0, 5, 5), true) };
            for (int i = 0; i < overlaps.Length; i++)
                t.Same(r.Overlaps(overlaps[i].Item1), overlaps[i].Item2, "Overlaps row " + i);
            Rect nan = new Rect(float.NaN, 0, 1, 1);
            t.That(!(nan == nan) && nan.Equals(nan), "Rect with NaN: not == but Equals");
        }

        // unit: centre 0, extents 1.
        static void BoundsQueries(CaseTable t, Bounds unit)
        {
            t.That(unit.Contains(new Vector3(1, -1, 0.5f)), "Contains a point on the surface");
            t.That(!unit.Contains(new Vector3(1.0001f, 0, 0)), "Contains not a point outside");
            t.Bits(unit.SqrDistance(new Vector3(3, 0, -2)), 5.0f, "SqrDistance outside on two axes");
            t.Bits(unit.SqrDistance(new Vector3(0.5f, 0, 0)), 0.0f, "SqrDistance inside");
            t.Bits(unit.ClosestPoint(new Vector3(3, 0.5f, -4)), new Vector3(1, 0.5f, -1), "ClosestPoint clamps");
            t.Bits(unit.ClosestPoint(new Vector3(0.25f, 0, 0)), new Vector3(0.25f, 0, 0), "ClosestPoint inside is the point");

            var rays = new[] {
                // origin, direction, hit, distance
                Tuple.Create(new Vector3(-5, 0, 0), Vector3.right, true, 4.0f),
                Tuple.Create(new Vector3(0, 0, 0), Vector3.right, true, -1.0f),
                Tuple.Create(new Vector3(-5, 0, 0), Vector3.left, false, 7.0f),
                Tuple.Create(new Vector3(-5, 2, 0), Vector3.right, false, 7.0f),
            };
            foreach (var row in rays)
            {
                float distance = 7;
                Ray ray = new Ray(row.Item1, row.Item2);
                t.Same(unit.IntersectRay(ray, out distance), row.Item3, "IntersectRay from " + CaseTable.Hex(row.Item1));
                t.Bits(distance, row.Item4, "IntersectRay distance from " + CaseTable.Hex(row.Item1));
                t.Same(unit.IntersectRay(ray), row.Item3, "IntersectRay(ray) from " + CaseTable.Hex(row.Item1));
            }
        }

        static void BoxesRaysPlanes(CaseTable t)
        {
            Bounds unit = new Bounds(Vector3.zero, new Vector3(2, 2, 2));
            t.That(unit.Intersects(new Bounds(new Vector3(2, 0, 0), new Vector3(2, 2, 2))), "touching boxes intersect");
            t.That(!unit.Intersects(new Bounds(new Vector3(2.0001f, 0, 0), new Vector3(2, 2, 2))), "apart boxes do not");
            Bounds grown = unit;
            grown.Encapsulate(new Vector3(3, 0, 0));
            t.Bits(grown.center, new Vector3(1, 0, 0), "Encapsulate centre");
            t.Bits(grown.extents, new Vector3(2, 1, 1), "Encapsulate extents");
            Bounds expanded = unit;
            expanded.Expand(2);
            t.Bits(expanded.extents, new Vector3(2, 2, 2), "Expand(2)");
            BoundsQueries(t, unit);

            t.Bits(new Ray(Vector3.zero, Vector3.zero).direction, Vector3.zero, "zero ray direction");
            t.Bits(new Ray(Vector3.zero, new Vector3(0, 0, 5)).GetPoint(2), new Vector3(0, 0, 2), "GetPoint(2)");

            Plane stored = new Plane(new Vector3(0, 2, 0), new Vector3(0, 3, 0));
            t.Bits(stored.normal, new Vector3(0, 1, 0), "Plane normal");
            t.Bits(stored.distance, -6.0f, "Plane distance");

            Plane ground = new Plane(new Vector3(0, 1, 0), Vector3.zero);
            var raycasts = new[] {
                Tuple.Create(new Vector3(0, -1, 0), true, 5.0f), Tuple.Create(new Vector3(1, 0, 0), false, 0.0f),
                Tuple.Create(new Vector3(0, 1, 0), false, -5.0f),
            };
            foreach (var row in raycasts)
            {
                float enter;
                bool hit = ground.Raycast(new Ray(new Vector3(0, 5, 0), row.Item1), out enter);
                t.Same(hit, row.Item2, "Raycast along " + CaseTable.Hex(row.Item1));
                t.Bits(enter, row.Item3, "enter along " + CaseTable.Hex(row.Item1));
            }
        }
    }
}
