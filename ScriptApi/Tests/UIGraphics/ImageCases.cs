using System;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUITests
{
    // The image: its simple, sliced and tiled meshes, its properties, native
    // size, layout answers, loaded data and alpha hit test.
    public static class ImageCases
    {
        sealed class Probe
        {
            public Image image;
            public MeshRecorder mesh;
            public int vertsDirty;

            public Probe(string name, Sprite sprite, float width, float height, Vector2 pivot)
            {
                GameObject gameObject = UIScene.Make(name, width, height);
                ((RectTransform)gameObject.transform).pivot = pivot;
                mesh = gameObject.AddComponent<MeshRecorder>();
                image = gameObject.AddComponent<Image>();
                image.sprite = sprite;
                image.RegisterDirtyVerticesCallback(() => ++vertsDirty);
            }

            public RectTransform rect { get { return (RectTransform)image.transform; } }

            public MeshRecorder Built()
            {
                UIScene.Rebuild();
                return mesh;
            }

            // Whether the image accepts a screen point at (x, y) from its rect's lower-left corner.
            public bool Accepts(float x, float y)
            {
                Vector3[] corners = new Vector3[4];
                rect.GetWorldCorners(corners);
                return image.IsRaycastLocationValid(new Vector2(corners[0].x + x, corners[0].y + y), null);
            }
        }

        static readonly Vector2 kCentre = new Vector2(0.5f, 0.5f);
        static readonly Vector2 kCorner = Vector2.zero;

        static HashSet<float> Xs(MeshRecorder mesh)
        {
            HashSet<float> xs = new HashSet<float>();
            foreach (Vector3 p in mesh.positions)
                xs.Add(p.x);
            return xs;
        }

        static string Sorted(HashSet<float> values)
        {
            List<float> list = new List<float>(values);
            list.Sort();
            return string.Join(" ", list.ConvertAll(v => v.ToString()).ToArray());
        }

        static void Meshes(CaseTable t, UIGraphicsAssets assets)
        {
            Probe none = new Probe("NoSprite", null, 100, 100, kCentre);
            MeshRecorder plain = none.Built();
            t.Same(plain.Positions() + " / " + plain.Uvs(), "-50,-50 -50,50 50,50 50,-50 / 0,0 0,1 1,1 1,0",
                   "no sprite: the plain quad with UV 0..1");
            t.Same(plain.colours[0].r + "," + plain.colours[0].a, "255,255", "white, the image's colour");
            t.Same(none.image.preferredWidth + "x" + none.image.preferredHeight, "0x0", "and preferred size 0 x 0");
            t.That(none.image.mainTexture == null, "its main texture is none");

            Probe aspect = new Probe("Aspect", assets.wide, 100, 100, kCentre);
            aspect.image.preserveAspect = true;
            t.Same(aspect.Built().Extent(), "-50,-25-50,25", "preserved aspect: (0, 25)-(100, 75) from the lower-left corner");
            t.Same(aspect.mesh.Uvs(), "0,0 0,1 1,1 1,0", "over the sprite's outer UV");
            aspect.rect.pivot = kCorner;
            t.Same(aspect.Built().Extent(), "0,0-100,50", "the shrunk rect keeps its place about the pivot");
            aspect.image.preserveAspect = false;
            t.Same(aspect.Built().Extent(), "0,0-100,100", "not preserved: the whole rect");

            Probe padded = new Probe("Padded", assets.padded, 200, 20, kCentre);
            t.Same(padded.Built().Extent(), "-80,-10-80,10", "padding (10, 0, 10, 0) of 100: the middle 80 % of the width");
            t.Same(Math.Round(padded.mesh.uvs[0].x, 5) + "," + Math.Round(padded.mesh.uvs[2].x, 5), "0.1,0.9", "over the packed texture's part");

            Probe slicedPlain = new Probe("SlicedPlain", assets.wide, 100, 100, kCentre);
            slicedPlain.image.type = Image.ImageType.Sliced;
            slicedPlain.image.preserveAspect = true;
            t.Same(slicedPlain.Built().vertexCount + " " + slicedPlain.mesh.Extent(), "4 -50,-50-50,50",
                   "sliced without a border: the simple quad, aspect not preserved");

            Probe thick = new Probe("Thick", assets.thick, 40, 100, kCentre);
            thick.image.type = Image.ImageType.Sliced;
            t.Same(Sorted(Xs(thick.Built())), "-20 0 20", "borders of 30 + 30 in 40: 20 each, the centre column 0 wide");

            Probe sliced = new Probe("Sliced", assets.bordered, 64, 64, kCentre);
            sliced.image.type = Image.ImageType.Sliced;
            t.Same(sliced.Built().vertexCount, 36, "sliced: 9 quads (36 vertices)");
            t.Same(Sorted(Xs(sliced.mesh)), "-32 -24 24 32", "breaks at the borders");
            HashSet<float> us = new HashSet<float>();
            foreach (Vector2 uv in sliced.mesh.uvs)
                us.Add(uv.x);
            t.Same(Sorted(us), "0 0.25 0.75 1", "and at the border's UVs");
            sliced.image.fillCenter = false;
            t.Same(sliced.Built().vertexCount, 32, "fill centre off: 8 quads (32 vertices)");

            Probe tiled = new Probe("Tiled", assets.tile, 25, 10, kCorner);
            tiled.image.type = Image.ImageType.Tiled;
            MeshRecorder tiles = tiled.Built();
            t.Same(tiles.Positions(), "0,0 0,10 10,10 10,0 10,0 10,10 20,10 20,0 20,0 20,10 25,10 25,0",
                   "tiles of 10 in 25: 0-10, 10-20 and 20-25, no border strips without a border");
            t.Same(tiles.Uvs(), "0,0 0,1 1,1 1,0 0,0 0,1 1,1 1,0 0,0 0,1 0.5,1 0.5,0", "the last with half the U range");

            Probe limited = new Probe("Limited", assets.sliver, 50, 25, kCorner);
            limited.image.type = Image.ImageType.Tiled;
            MeshRecorder many = limited.Built();
            t.Same(many.vertexCount, 100 * 100 * 4, "a centre of 0.01 in 50: 100 tiles on x, and 100 on y");
            t.Same(Xs(many).Count, 101, "tiles of 0.5 on x: 101 edges");
            t.Same((many.positions[2].x - many.positions[0].x) + "," + (many.positions[1].y - many.positions[0].y), "0.5,0.25",
                   "each 0.5 x 0.25: both axes take a hundredth of their region");

            Probe inexact = new Probe("LimitedInexact", assets.sliver, 30, 70, kCorner);
            inexact.image.type = Image.ImageType.Tiled;
            MeshRecorder counted = inexact.Built();
            t.Same(counted.vertexCount, 100 * 100 * 4, "tiles of 0.3 in 30 (not exact in binary): still 100 on x, no sliver column");
            t.Same(Xs(counted).Count + " " + counted.positions[counted.vertexCount - 2].x, "101 30",
                   "the last tile ends on the region's edge");

            Probe framed = new Probe("TiledBorder", assets.bordered, 64, 64, kCorner);
            framed.image.type = Image.ImageType.Tiled;
            t.Same(framed.Built().vertexCount, (9 + 12 + 4) * 4, "tiled with a border: 9 centre tiles, 12 strips, 4 corners");

            Probe filled = new Probe("Filled", assets.bordered, 64, 64, kCentre);
            none.Built();
            filled.image.type = Image.ImageType.Filled;
            filled.image.fillAmount = 0.0005f;
            t.Same(filled.Built().vertexCount, 0, "filled with nothing to fill: an empty mesh, not the last one's");
        }

        static void Properties(CaseTable t, UIGraphicsAssets assets)
        {
            Probe probe = new Probe("Properties", assets.bordered, 64, 64, kCentre);
            Image image = probe.image;
            t.That(image.mainTexture == assets.bordered.texture, "the main texture is the sprite's");
            image.overrideSprite = assets.wide;
            t.That(image.overrideSprite == assets.wide && image.mainTexture == assets.wide.texture, "an override sprite draws instead");
            image.overrideSprite = null;
            t.That(image.overrideSprite == assets.bordered, "no override: the sprite again");
            t.Same(image.hasBorder + "," + image.pixelsPerUnit, "True,1", "a border; 100 sprite pixels a unit on a canvas of 100");

            image.fillMethod = Image.FillMethod.Radial360;
            image.fillOrigin = 2;
            image.fillMethod = Image.FillMethod.Radial360;
            t.Same(image.fillOrigin, 2, "the same fill method keeps the origin");
            image.fillMethod = Image.FillMethod.Horizontal;
            t.Same(image.fillOrigin, 0, "another resets it to 0");
            UIScene.Rebuild();
            probe.vertsDirty = 0;
            image.fillAmount = 1.5f;
            t.Same(image.fillAmount + " " + probe.vertsDirty, "1 0", "1.5 stores 1, and marks nothing when it already was 1");
            image.fillAmount = 0.25f;
            image.fillAmount = -3;
            t.Same(image.fillAmount + " " + probe.vertsDirty, "0 2", "below 0 stores 0");
            image.eventAlphaThreshold = 0.5f;
            t.Same(probe.vertsDirty, 2, "the alpha threshold marks nothing");

            t.Same(image.preferredWidth + "x" + image.preferredHeight, "32x32", "simple: the sprite's size");
            image.type = Image.ImageType.Sliced;
            t.Same(image.preferredWidth + "x" + image.preferredHeight, "16x16", "sliced: its borders");
            image.sprite = assets.thick;
            image.type = Image.ImageType.Tiled;
            t.Same(image.preferredWidth + "x" + image.preferredHeight, "60x60", "tiled: its borders");
            t.Same(image.minWidth + " " + image.minHeight + " " + image.flexibleWidth + " " + image.flexibleHeight + " " + image.layoutPriority,
                   "0 0 -1 -1 0", "the fixed layout answers");
            image.sprite = assets.sliver;
            t.Same(image.pixelsPerUnit, 100f, "10000 sprite pixels a unit on a canvas of 100: 100");

            image.sprite = assets.wide;
            probe.rect.anchorMin = new Vector2(0.2f, 0.3f);
            probe.rect.anchorMax = new Vector2(0.8f, 0.9f);
            image.SetNativeSize();
            t.Same(UIScene.V(probe.rect.sizeDelta) + " " + UIScene.V(probe.rect.anchorMax), "200,100 0.2,0.3",
                   "native size of 200 x 100 at 100 pixels a unit, the anchors collapsed");
            Image empty = UIScene.Add<Image>("Empty");
            empty.SetNativeSize();
            t.Same(UIScene.V(((RectTransform)empty.transform).sizeDelta), "100,100", "without a sprite nothing changes");

            image.fillOrigin = 3;
            image.fillMethod = Image.FillMethod.Vertical;
            image.fillOrigin = 3;
            image.OnAfterDeserialize();
            t.Same(image.fillOrigin, 0, "loading: Vertical with origin 3 becomes 0");
            image.fillMethod = Image.FillMethod.Radial360;
            image.fillOrigin = 3;
            image.OnAfterDeserialize();
            t.Same(image.fillOrigin, 3, "Radial360 keeps 3");
            image.fillOrigin = -1;
            image.OnAfterDeserialize();
            t.Same(image.fillOrigin, 0, "a negative origin becomes 0");

            Image loaded = GameObject.Find("Loaded").GetComponent<Image>();
            t.That(loaded.sprite == assets.bordered, "a sprite stored under its former name m_Frame is read");
            t.Same(loaded.type + " " + loaded.fillMethod + " " + loaded.fillOrigin + " " + loaded.fillAmount + " " + loaded.color.g,
                   "Sliced Vertical 0 1 1", "stored fill settings are made consistent when loaded");
            Image radial = GameObject.Find("LoadedRadial").GetComponent<Image>();
            t.Same(radial.fillMethod + " " + radial.fillOrigin + " " + radial.fillAmount, "Radial360 3 0", "Radial360 keeps origin 3");
        }

        static void HitTests(CaseTable t, UIGraphicsAssets assets)
        {
            Probe ramp = new Probe("Ramp", assets.ramp, 110, 10, kCorner);
            // Texel k of the 11-texel ramp is sampled alone at 10 k units of the 110-unit rect.
            t.That(ramp.Accepts(40, 5), "the test is off at threshold 1");
            ramp.image.eventAlphaThreshold = 0.5f;
            t.That(!ramp.Accepts(40, 5), "threshold 0.5 rejects a texel of alpha 0.4");
            t.That(ramp.Accepts(50, 5), "and accepts one of alpha 128 / 255");

            Probe sliced = new Probe("RampSliced", assets.rampSliced, 22, 2, kCorner);
            sliced.image.type = Image.ImageType.Sliced;
            sliced.image.eventAlphaThreshold = 0.5f;
            t.That(sliced.Accepts(11, 1), "sliced at twice the size: the middle maps to the middle of the centre (5.5)");
            t.That(!sliced.Accepts(8, 1), "a third of the way through the centre maps to 4.33, near texel 4");
            Probe tiled = new Probe("RampTiled", assets.rampSliced, 18, 1, kCorner);
            tiled.image.type = Image.ImageType.Tiled;
            tiled.image.eventAlphaThreshold = 0.5f;
            t.Same(tiled.Accepts(4.5f, 0.5f) + " " + tiled.Accepts(11.5f, 0.5f) + " " + tiled.Accepts(5.5f, 0.5f) + " " +
                   tiled.Accepts(12.5f, 0.5f), "False False True True", "tiled: the same spot of each tile");

            Probe locked = new Probe("Locked", assets.locked, 10, 10, kCorner);
            locked.image.eventAlphaThreshold = 0.5f;
            EngineLog.Clear();
            t.That(locked.Accepts(2, 2) && locked.Accepts(8, 8), "a texture that cannot be read accepts every point");
            string log = EngineLog.Text();
            t.Same(log.Split(new[] { "alpha of this image's texture" }, StringSplitOptions.None).Length - 1, 2,
                   "and logs an error per test: " + log);
            t.That(log.Contains("not readable"), "with the exception's message");

            Probe orphan = new Probe("Orphan", assets.orphan, 10, 10, kCentre);
            t.That(orphan.image.mainTexture == null, "a sprite whose texture is missing: no main texture");
            t.Same(orphan.Built().Uvs(), "0,0 0,1 1,1 1,0", "its outer UV is 0..1");
            orphan.image.eventAlphaThreshold = 0.5f;
            t.Raises<NullReferenceException>(() => orphan.Accepts(5, 5), "its alpha test fails with the missing texture");
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Frames.Tick(2);
                UIGraphicsAssets assets = UIScene.assets;
                Meshes(t, assets);
                Properties(t, assets);
                HitTests(t, assets);
            });
        }
    }
}
