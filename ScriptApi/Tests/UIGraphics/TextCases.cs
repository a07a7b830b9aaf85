using System;
using System.Collections.Generic;
using System.Reflection;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUITests
{
    // A graphic that, while the canvas update rebuilds it, has the engine
    // report a rebuilt glyph texture of its font: a rebuild that happens
    // inside the graphic stage.
    public class FontRebuildDuringUpdate : MaskableGraphic
    {
        public Font font;

        public override void Rebuild(CanvasUpdate update)
        {
            base.Rebuild(update);
            if (font != null && update == CanvasUpdate.PreRender)
                TextCases.RaiseTextureRebuilt(font);
        }
    }

    // The font data record, the text graphic and the font update tracker.
    public static class TextCases
    {
        // What the engine does after it rebuilt a font's glyph texture.
        public static void RaiseTextureRebuilt(Font font)
        {
            typeof(Font).GetMethod("InvokeTextureRebuilt_Internal", BindingFlags.NonPublic | BindingFlags.Static)
                .Invoke(null, new object[] { font });
        }

        // A text with recorders of its mesh and of its dirty marks.
        sealed class Probe
        {
            public Text text;
            public MeshRecorder mesh;
            public int verts, material, layout;

            public Probe(string name, Font font, float width = 200, float height = 50, Transform parent = null)
            {
                GameObject gameObject = UIScene.Make(name, width, height, parent);
                mesh = gameObject.AddComponent<MeshRecorder>();
                text = gameObject.AddComponent<Text>();
                text.font = font;
                text.RegisterDirtyVerticesCallback(() => ++verts);
                text.RegisterDirtyMaterialCallback(() => ++material);
                text.RegisterDirtyLayoutCallback(() => ++layout);
            }

            public string Marks()
            {
                string marks = "verts " + verts + " material " + material + " layout " + layout;
                verts = material = layout = 0;
                return marks;
            }
        }

        static void FontDataCases(CaseTable t)
        {
            FontData data = FontData.defaultFontData;
            t.Same(data.fontSize + " " + data.minSize + " " + data.maxSize + " " + data.lineSpacing, "14 10 40 1", "the default sizes");
            t.Same(data.richText + " " + data.bestFit + " " + data.alignment, "True False UpperLeft", "rich text on, best fit off");
            data.richText = false;
            t.Same(FontData.defaultFontData.richText, true, "a changed default changes no later one");
            FontData made = new FontData();
            t.Same(made.fontSize + " " + made.minSize + " " + made.maxSize + " " + made.lineSpacing + " " + made.richText + " " +
                   made.bestFit + " " + made.alignment + " " + made.horizontalOverflow + " " + made.verticalOverflow,
                   "14 10 40 1 True False UpperLeft 0 0", "a record made with new has the same defaults");

            int[][] loads = { new[] { 500, 50, 20, 300, 50, 20 }, new[] { -3, -1, 301, 0, 0, 300 } };
            foreach (int[] row in loads)
            {
                FontData loaded = FontData.defaultFontData;
                loaded.fontSize = row[0];
                loaded.minSize = row[1];
                loaded.maxSize = row[2];
                ((ISerializationCallbackReceiver)loaded).OnAfterDeserialize();
                t.Same(loaded.fontSize + " " + loaded.minSize + " " + loaded.maxSize, row[3] + " " + row[4] + " " + row[5],
                    "loaded sizes " + row[0] + " " + row[1] + " " + row[2] + " are clamped, the order of min and max kept");
            }
            data.fontSize = 1000;
            t.Same(data.fontSize, 1000, "a size set through the property stays until the next load");
        }

        static void DirtyCases(CaseTable t, Font font)
        {
            Probe probe = new Probe("Marks", font);
            UIScene.Rebuild();
            probe.Marks();
            probe.text.text = null;
            t.Same(probe.Marks(), "verts 0 material 0 layout 0", "null on an empty text marks nothing");
            probe.text.text = "x";
            t.Same(probe.Marks(), "verts 1 material 0 layout 1", "a new text marks vertices and layout");
            probe.text.text = "x";
            t.Same(probe.Marks(), "verts 0 material 0 layout 0", "the same text marks nothing");
            probe.text.text = null;
            t.Same(probe.text.text, "", "null empties the text");
            t.Same(probe.Marks(), "verts 1 material 0 layout 1", "emptying marks the layout too");
            probe.text.fontSize = 14;
            t.Same(probe.Marks(), "verts 0 material 0 layout 0", "the same font size marks nothing");
            probe.text.fontSize = 20;
            probe.text.alignment = TextAnchor.LowerRight;
            probe.text.lineSpacing = 1.5f;
            t.Same(probe.Marks(), "verts 3 material 0 layout 3", "each changed setting marks vertices and layout");
            probe.text.font = font;
            t.Same(probe.Marks(), "verts 0 material 0 layout 0", "the same font marks nothing");
            Destroy(probe.text.gameObject);

            t.Same(UIScene.V(Text.GetTextAnchorPivot(TextAnchor.MiddleCenter)), "0.5,0.5", "anchor 4 refers to the centre");
            t.Same(UIScene.V(Text.GetTextAnchorPivot(TextAnchor.LowerRight)), "1,0", "anchor 8 to the lower right");
            t.Same(UIScene.V(Text.GetTextAnchorPivot((TextAnchor)9)), "0,0", "anything else to (0, 0)");
        }

        static void Destroy(GameObject gameObject) { KyvexEngine.Object.DestroyImmediate(gameObject); }

        static void MeshCases(CaseTable t, Font font)
        {
            Probe probe = new Probe("Mesh", font);
            UIScene.Rebuild();
            t.Same(probe.text.cachedTextGenerator.vertexCount, 4, "an empty text gives the generator's 4 trailing vertices");
            t.Same(probe.mesh.vertexCount, 0, "and an empty mesh");
            probe.text.text = "A";
            UIScene.Rebuild();
            t.Same(probe.text.cachedTextGenerator.vertexCount, 8, "one glyph gives 8 generator vertices");
            t.Same(probe.mesh.vertexCount, 4, "and one quad");
            t.Same(probe.mesh.indices.Length, 6, "of two triangles");
            t.Same(probe.text.mainTexture == font.material.mainTexture, true, "drawn with the font's glyph texture");

            // A word wider than its rectangle breaks, and the second line is
            // below the rectangle's height: the mesh draws every glyph the
            // generator placed on the first line, the last one included.
            Probe cut = new Probe("Cut", font, 60, 25);
            cut.text.text = "aaaaaaaaaaaaaaaa";
            UIScene.Rebuild();
            IList<UIVertex> made = cut.text.cachedTextGenerator.verts;
            int placed = 0, drawn = 0;
            for (int i = 0; i + 2 < made.Count; i += 4)
                placed += made[i].position != made[i + 2].position ? 1 : 0;
            for (int i = 0; i + 2 < cut.mesh.vertexCount; i += 4)
                drawn += cut.mesh.positions[i] != cut.mesh.positions[i + 2] ? 1 : 0;
            t.That(placed > 1 && placed < 16, "the cut text places part of its glyphs (" + placed + ")");
            t.Same(drawn, placed, "a cut text draws every glyph it placed");
            t.Same(cut.text.cachedTextGenerator.characterCountVisible, placed, "and counts them all as visible");
            Destroy(cut.text.gameObject);

            Probe none = new Probe("NoFont", null);
            UIScene.Rebuild();
            t.Same(none.mesh.calls, 1, "a text that names no font updates its geometry");
            t.That(none.text.font != null && none.text.font != font, "in the built-in default font");

            // Pixel-perfect canvas: every vertex moves by the one offset that
            // snaps the alignment's corner; elsewhere nothing moves.
            Canvas pixelCanvas = GameObject.Find("PixelCanvas").GetComponent<Canvas>();
            foreach (bool snapped in new[] { true, false })
            {
                Probe aligned = new Probe("Aligned", font, 101.3f, 40.7f, snapped ? pixelCanvas.transform : null);
                ((RectTransform)aligned.text.transform).anchoredPosition = new Vector2(0.37f, 0.21f);
                aligned.text.alignment = TextAnchor.LowerRight;
                aligned.text.text = "Hi";
                UIScene.Rebuild();
                Rect rect = aligned.text.rectTransform.rect;
                Vector2 corner = new Vector2(rect.xMax, rect.yMin);
                Vector2 offset = aligned.text.PixelAdjustPoint(corner) - corner;
                t.That(snapped == (offset != Vector2.zero), snapped ? "the pixel canvas snaps the corner" : "the plain canvas does not");
                IList<UIVertex> generated = aligned.text.cachedTextGenerator.verts;
                bool moved = aligned.mesh.vertexCount == generated.Count - 4;
                for (int i = 0; moved && i < aligned.mesh.vertexCount; i++)
                {
                    Vector3 expected = generated[i].position / aligned.text.pixelsPerUnit;
                    expected.x += offset.x;
                    expected.y += offset.y;
                    moved = (aligned.mesh.positions[i] - expected).sqrMagnitude < 1e-8f;
                }
                t.That(moved, snapped ? "every vertex moves by the snapping offset" : "no vertex moves");
                Destroy(aligned.text.gameObject);
            }
        }

        static void ScaleCases(CaseTable t, Font font)
        {
            Canvas canvas = UIScene.canvas;
            Probe probe = new Probe("Scaled", font);
            float scale = canvas.scaleFactor;
            canvas.scaleFactor = 1.5f;
            t.Same(probe.text.pixelsPerUnit, 1.5f, "a dynamic font lays out at the canvas's scale factor");
            t.Same(probe.text.GetGenerationSettings(Vector2.zero).scaleFactor, 1.5f, "which the settings carry");
            canvas.scaleFactor = scale;

            GameObject loose = new GameObject("Loose", typeof(RectTransform));
            Text outside = loose.AddComponent<Text>();
            outside.font = font;
            t.Same(outside.pixelsPerUnit, 1f, "without a canvas one pixel a unit");

            Text bitmap = new Probe("Bitmap", new Font()).text;
            t.Same(bitmap.font.dynamic, false, "a font made without a file is a bitmap font");
            t.Same(bitmap.pixelsPerUnit, 1f, "a bitmap font of size 0 lays out at 1");
            TextGenerationSettings settings = bitmap.GetGenerationSettings(new Vector2(10, 20));
            t.Same(settings.fontSize + " " + settings.resizeTextMinSize + " " + settings.resizeTextMaxSize, "0 0 0",
                "a bitmap font gets no sizes");
            settings = probe.text.GetGenerationSettings(new Vector2(10, 20));
            t.Same(settings.fontSize + " " + settings.resizeTextMinSize + " " + settings.resizeTextMaxSize, "14 10 40",
                "a dynamic one gets the font data's");
            t.Same(UIScene.V(settings.generationExtents) + " " + UIScene.V(settings.pivot) + " " + settings.updateBounds + " " + settings.generateOutOfBounds,
                "10,20 0.5,0.5 False False", "the extents, the rect's pivot, no bounds update");
            Destroy(loose);
            Destroy(bitmap.gameObject);
            Destroy(probe.text.gameObject);
        }

        static void LayoutCases(CaseTable t, Font font)
        {
            Probe probe = new Probe("Fitted", font, 10, 30);
            ContentSizeFitter fitter = probe.text.gameObject.AddComponent<ContentSizeFitter>();
            fitter.horizontalFit = ContentSizeFitter.FitMode.PreferredSize;
            probe.text.text = "Kyvex";
            UIScene.Rebuild();
            float preferred = probe.text.preferredWidth;
            t.That(preferred > 20, "a word has a preferred width");
            t.Same(probe.text.rectTransform.rect.width, preferred, "a preferred-width fitter gives the label that width");
            t.Same(probe.text.preferredWidth, probe.text.cachedTextGeneratorForLayout.GetPreferredWidth("Kyvex",
                probe.text.GetGenerationSettings(Vector2.zero)), "the layout generator's width, at one pixel a unit");
            probe.text.text = "";
            UIScene.Rebuild();
            t.Same(probe.text.rectTransform.rect.width, 0f, "an emptied label shrinks in the same update");
            t.Same(probe.text.minWidth + " " + probe.text.flexibleWidth + " " + probe.text.flexibleHeight + " " + probe.text.layoutPriority,
                "0 -1 -1 0", "the other layout answers");
            Destroy(probe.text.gameObject);
        }

        static void RebuildCases(CaseTable t, Font font)
        {
            Probe probe = new Probe("Tracked", font);
            probe.text.text = "Ab";
            UIScene.Rebuild();
            probe.Marks();
            int meshes = probe.mesh.calls;
            RaiseTextureRebuilt(font);
            t.Same(probe.Marks(), "verts 1 material 1 layout 1", "a rebuild outside the update marks the text fully dirty");
            UIScene.Rebuild();
            t.Same(probe.mesh.calls, meshes + 1, "and the next update rebuilds it");

            FontRebuildDuringUpdate trigger = UIScene.Add<FontRebuildDuringUpdate>("Trigger", 10, 10);
            UIScene.Rebuild();
            probe.Marks();
            meshes = probe.mesh.calls;
            trigger.font = font;
            trigger.SetVerticesDirty();
            UIScene.Rebuild();
            t.Same(probe.mesh.calls, meshes + 1, "a rebuild during the graphic stage updates the geometry at once");
            t.Same(probe.Marks(), "verts 0 material 0 layout 0", "without marking anything");
            Destroy(trigger.gameObject);

            // The handler is subscribed once: a font whose last text left and
            // a new one came still runs it once per rebuild and text.
            Font other = Font.CreateDynamicFontFromOSFont("Liberation Sans", 12);
            Probe first = new Probe("First", other);
            t.Same(FontUpdateTracker_Count(other), 1, "an enabled text is tracked under its font");
            FontUpdateTracker.TrackText(first.text);
            t.Same(FontUpdateTracker_Count(other), 1, "tracked again, it keeps one entry");
            first.text.enabled = false;
            t.Same(FontUpdateTracker_Count(other), 0, "a disabled one is not");
            Probe second = new Probe("Second", other);
            second.Marks();
            RaiseTextureRebuilt(other);
            t.Same(second.Marks(), "verts 1 material 1 layout 1", "one rebuild reaches the new text once");
            first.Marks();
            t.Same(first.Marks(), "verts 0 material 0 layout 0", "and not the disabled one");
            second.text.font = font;
            t.Same(second.Marks(), "verts 1 material 1 layout 1", "a font change marks everything");
            t.Same(FontUpdateTracker_Count(other), 0, "and leaves the old font's list");
            RaiseTextureRebuilt(font);
            t.Same(second.Marks(), "verts 1 material 1 layout 1", "and joins the new one");
            Destroy(first.text.gameObject);
            Destroy(second.text.gameObject);
            Destroy(probe.text.gameObject);
        }

        static int FontUpdateTracker_Count(Font font)
        {
            return (int)typeof(FontUpdateTracker).GetMethod("TrackedCount", BindingFlags.NonPublic | BindingFlags.Static)
                .Invoke(null, new object[] { font });
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Font font = Font.CreateDynamicFontFromOSFont("Liberation Sans", 16);
                t.Same(font.dynamic, true, "the OS font is dynamic");
                FontDataCases(t);
                DirtyCases(t, font);
                MeshCases(t, font);
                ScaleCases(t, font);
                LayoutCases(t, font);
                RebuildCases(t, font);
            });
        }
    }
}
