using System;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngineTests;

namespace KyvexTests
{
    // Case tables over the text module's bindings and the managed text
    // classes, with fonts the test makes natively: a dynamic font over
    // Liberation Sans (its own texture), a static font with two records, and
    // a font already destroyed. Each table answers its failures ("" when all
    // held).
    public static class TextCalls
    {
        static TextGenerationSettings Settings(Font font)
        {
            TextGenerationSettings settings = new TextGenerationSettings();
            settings.font = font;
            settings.color = Color.white;
            settings.fontSize = 16;
            settings.lineSpacing = 1;
            settings.richText = true;
            settings.scaleFactor = 1;
            settings.generationExtents = new Vector2(400, 100);
            return settings;
        }

        // The generator's bindings: counts gated by the last result, list
        // and array copies, and a released generator.
        public static string GeneratorBindings(Font font)
        {
            return CaseTable.Run(t =>
            {
                TextGenerator generator = new TextGenerator();
                t.That(generator.Populate("Hi", Settings(font)), "a populate with a font is valid");
                t.Same(generator.vertexCount, 12, "two characters and the end: twelve vertices");
                t.Same(generator.characterCount, 3, "a caret for each character and the end");
                t.Same(generator.lineCount, 1, "one line");
                t.Same(generator.GetVerticesArray().Length, 12, "the vertex array");
                t.Same(generator.fontSizeUsedForBestFit, 16, "laid out at the size asked for");
                Rect extents = generator.rectExtents;
                t.Near(extents.width, 400.0001f, 0.0001f, "the extents: the box");
                t.Same(extents.x, 0.0f, "the extents start at 0");
                List<UIVertex> good = new List<UIVertex>();
                generator.GetVertices(good);

                TextGenerationSettings noFont = Settings(null);
                noFont.fontSize = 0;
                t.That(!generator.Populate("Hello", noFont), "without a font the populate fails");
                t.Same(generator.vertexCount, 0, "then the vertex count is 0");
                t.Same(generator.characterCount, 0, "and the character count");
                t.Same(generator.lineCount, 0, "and the line count");
                t.Same(generator.GetVerticesArray().Length, 0, "and the array of valid vertices is empty");
                List<UIVertex> kept = new List<UIVertex>();
                generator.GetVertices(kept);
                t.Same(kept.Count, good.Count, "the list copy keeps the last good vertices");
                t.That(kept.Count == 12 && kept[4].position == good[4].position, "the same vertices");

                List<UIVertex> large = new List<UIVertex>(64);
                List<UIVertex>.Enumerator walk = large.GetEnumerator();
                generator.GetVertices(large);
                t.Same(large.Capacity, 64, "a list large enough keeps its array");
                t.Same(large.Count, 12, "and takes the vertices");
                t.Raises<InvalidOperationException>(() => walk.MoveNext(), "the copy moves the list's version on");
                List<UICharInfo> small = new List<UICharInfo>(1);
                generator.GetCharacters(small);
                t.Same(small.Capacity, 3, "a short list gets an array of the results' size");
                List<UILineInfo> lines = new List<UILineInfo>();
                generator.GetLines(lines);
                t.Same(lines.Count, 1, "the line list");
                t.Raises<ArgumentException>(() => generator.GetVertices(null), "a null vertex list", "The results list cannot be null");
                t.Raises<ArgumentException>(() => generator.GetCharacters(null), "a null character list", "The results list cannot be null");
                t.Raises<ArgumentException>(() => generator.GetLines(null), "a null line list", "The results list cannot be null");

                generator.Dispose();
                t.Raises<NullReferenceException>(() => { int count = generator.vertexCount; }, "a released generator", "GetRef");
                t.Raises<NullReferenceException>(() => generator.Populate("Hi", Settings(font)), "a released generator lays nothing out", "GetRef");
                generator.Dispose();  // a second release does nothing
            });
        }

        // The font's bindings on the dynamic font.
        public static string FontBindings(Font font)
        {
            return CaseTable.Run(t =>
            {
                t.That(font.dynamic, "dynamic");
                t.Same(font.fontSize, 16, "its size");
                t.That(font.ascent > 0 && font.lineHeight > font.ascent, "ascent and line height in whole pixels");
                t.That(font.HasCharacter('Q'), "a dynamic font has every printable character");
                t.Same(font.fontNames.Length, 1, "one name");
                t.Same(font.fontNames[0], "Liberation Sans", "its name");

                CharacterInfo info = new CharacterInfo();
                info.index = 77;
                t.That(!font.GetCharacterInfo('Q', out info, 33), "a character never requested is not found");
                t.Same(info.index, 77, "and the record is left as it was");
                font.RequestCharactersInTexture("Q", 33);
                t.That(font.GetCharacterInfo('Q', out info, 33), "found once requested");
                t.Same(info.index, (int)'Q', "its index");
                t.Same(info.size, 33, "its size");
                t.That(info.advance > 0 && info.glyphWidth > 0 && info.glyphHeight > 0, "its metrics");
#pragma warning disable 618
                t.Same(info.maxY - (int)info.vert.y, font.ascent, "the ascent filled in");
#pragma warning restore 618
                t.That(!font.GetCharacterInfo('Q', out info, 34), "another size is another character");

                Material material = font.material;
                t.That(material != null, "the dynamic font's material");
                font.material = null;
                t.That(font.material == null, "cleared");
                font.material = material;
                t.That(font.material == material, "set back");
            });
        }

        // Records replaced and read back on the static font.
        public static string CharacterRecords(Font font)
        {
            return CaseTable.Run(t =>
            {
                t.That(!font.dynamic, "the static font");
                CharacterInfo a = new CharacterInfo();
                a.index = 'a';
                a.size = 0;
#pragma warning disable 618
                a.uv = new Rect(0.25f, 0.5f, 0.125f, 0.25f);
                a.vert = new Rect(1, -2, 8, -10);
                a.width = 9;
                a.flipped = true;
#pragma warning restore 618
                CharacterInfo b = a;
                b.index = 'b';
                b.style = FontStyle.Bold;
                font.characterInfo = new CharacterInfo[] { a, b };
                CharacterInfo[] back = font.characterInfo;
                t.Same(back.Length, 2, "two records");
                t.Same(back[1].index, (int)'b', "in order");
                t.Same(back[1].style, FontStyle.Bold, "with their style");
#pragma warning disable 618
                t.That(back[0].uv == a.uv && back[0].vert == a.vert && back[0].width == 9 && back[0].flipped, "the same fields");
                t.Same(back[0].maxY - (int)back[0].vert.y, font.ascent, "ascent filled in");
#pragma warning restore 618
                CharacterInfo found;
                t.That(font.GetCharacterInfo('a', out found), "a record set from script is found");
                t.Same(found.advance, 9, "with its advance");
                t.That(font.HasCharacter('a') && !font.HasCharacter('z'), "a static font has only its records");
            });
        }

        // Settings equality and the generator's cache.
        public static string SettingsAndCache(Font font, Font destroyed)
        {
            return CaseTable.Run(t =>
            {
                TextGenerationSettings settings = Settings(font);
                TextGenerationSettings other = settings;
                other.generateOutOfBounds = true;
                t.That(settings.Equals(other), "generateOutOfBounds takes no part");
                other = settings;
                other.fontSize += 1;
                t.That(!settings.Equals(other), "a size one larger differs");
                other = settings;
                other.color = new Color(1, 1, 1, 0.9999999f);
                t.That(settings.Equals(other), "colours within the tolerance are equal");
                other.scaleFactor = 1.001f;
                t.That(!settings.Equals(other), "a scale factor a thousandth apart differs");
                t.That(Settings(null).Equals(Settings(destroyed)), "a destroyed font equals none");
                t.That(Settings(null).Equals(Settings(null)), "two settings without a font are equal");

                TextGenerator generator = new TextGenerator();
                generator.Populate("Hi", settings);
                IList<UIVertex> verts = generator.verts;
                t.Same(verts.Count, 12, "the generator's own list is filled when read");
                verts.Clear();
                other = settings;
                other.generateOutOfBounds = true;
                generator.Populate("Hi", other);
                t.Same(generator.verts.Count, 0, "an equal request runs no layout: the list is not filled again");
                t.That(generator.verts == verts, "the same list every time");
                generator.Invalidate();
                generator.Populate("Hi", other);
                t.Same(generator.verts.Count, 12, "after Invalidate the layout runs again");
                t.Same(generator.characterCountVisible, 2, "two visible characters");

                TextGenerationSettings gone = Settings(destroyed);
                gone.fontSize = 0;
                t.That(!generator.Populate("Hi", gone), "a destroyed font lays nothing out");
                t.Same(generator.characterCountVisible, 0, "four vertices or fewer: no visible character");
                generator.Populate("", settings);
                t.Same(generator.characterCountVisible, 0, "an empty text has none");
                t.Same(Font.GetMaxVertsForString(""), 4, "an empty string still has its end");
                t.Same(Font.GetMaxVertsForString("abc"), 16, "four a character");
                t.Raises<NullReferenceException>(() => Font.GetMaxVertsForString(null), "a null string");

                TextGenerationSettings preferred = settings;
                float width = generator.GetPreferredWidth("Hi Hi", preferred);
                t.That(width > 0 && width < 100, "the preferred width is the text's");
                t.Same(preferred.horizontalOverflow, HorizontalWrapMode.Wrap, "the caller's settings are left alone");
                generator.Dispose();
            });
        }

        // A size on a font that is not dynamic: size 0 with a warning, once
        // for repeated equal requests. Answers the size laid out.
        public static string SizeOnAStaticFont(Font font)
        {
            TextGenerator generator = new TextGenerator();
            TextGenerationSettings settings = Settings(font);
            settings.fontSize = 12;
            generator.Populate("ab", settings);
            generator.Populate("ab", settings);
            string used = generator.fontSizeUsedForBestFit.ToString();
            generator.Dispose();
            return used;
        }

        // The record's computed metrics.
        public static string CharacterInfoMetrics()
        {
            return CaseTable.Run(t =>
            {
                CharacterInfo info = new CharacterInfo();
#pragma warning disable 618
                info.vert = new Rect(2, 3, 8, -12.7f);
                t.Same(info.glyphHeight, 12, "the height truncated");
                float bottom = info.vert.y + info.vert.height;
                info.glyphHeight = 10;
                t.Near(info.vert.y + info.vert.height, bottom, 1e-5f, "setting the height keeps the bottom edge");
                t.Same(info.vert.height, -10.0f, "and the height is the new one");
                float right = info.vert.x + info.vert.width;
                info.minX = 1;
                t.Near(info.vert.x + info.vert.width, right, 1e-5f, "minX keeps the right edge");
                info.bearing = 4;
                t.Same(info.vert.width, 9.0f, "the bearing moves the quad without changing its width");
                info.advance = 7;
                t.Same(info.width, 7.0f, "the advance is the width");

                info.uv = new Rect(0.1f, 0.2f, 0.3f, 0.4f);
                info.flipped = true;
                t.That(info.uvBottomRight == new Vector2(0.1f, 0.2f + 0.4f), "a flipped glyph's bottom right is the unflipped top left");
                t.That(info.uvTopLeft == new Vector2(0.1f + 0.3f, 0.2f), "and its top left the unflipped bottom right");
                info.flipped = false;
                t.That(info.uvBottomRight == new Vector2(0.1f + 0.3f, 0.2f), "unflipped corners are the rectangle's own");
                Vector2 topRight = info.uvTopRight;
                info.uvBottomLeft = new Vector2(0, 0);
                t.That(info.uvTopRight == topRight, "a corner setter keeps the opposite corner");
#pragma warning restore 618
            });
        }

        static string s_RebuiltOrder = "";

        static void RecordStatic(Font font) { s_RebuiltOrder += "static:" + font.name + " "; }
        static void RecordOwn() { s_RebuiltOrder += "own"; }

        // Subscribes a static handler and the font's own callback.
        public static void ListenForRebuilds(Font font)
        {
            s_RebuiltOrder = "";
            Font.textureRebuilt += RecordStatic;
#pragma warning disable 618
            font.textureRebuildCallback = RecordOwn;
#pragma warning restore 618
        }

        public static string RebuiltOrder(Font font)
        {
            Font.textureRebuilt -= RecordStatic;
#pragma warning disable 618
            font.textureRebuildCallback = null;
#pragma warning restore 618
            return s_RebuiltOrder;
        }

        public static string Constructors()
        {
            return CaseTable.Run(t =>
            {
                Font named = new Font("Mine");
                t.Same(named.name, "Mine", "a font made from script has its name");
                t.That(!named.dynamic, "and is not dynamic");
                Font dynamic = Font.CreateDynamicFontFromOSFont("Liberation Sans", 20);
                t.That(dynamic.dynamic, "a font from OS names is dynamic");
                t.Same(dynamic.fontSize, 20, "at its size");
                t.Same(dynamic.fontNames[0], "Liberation Sans", "over its names");
                t.That(dynamic.material != null, "with a material of its own");
                KyvexEngine.Object.DestroyImmediate(named);
                KyvexEngine.Object.DestroyImmediate(dynamic);
            });
        }

        public static void SetText(TextMesh mesh, string text) { mesh.text = text; }

        public static string DestroyedFont(Font destroyed)
        {
            return CaseTable.Run(t =>
            {
                t.Raises<NullReferenceException>(() => { bool d = destroyed.dynamic; }, "a destroyed font's members raise");
                t.Raises<NullReferenceException>(() => destroyed.RequestCharactersInTexture("a"), "its requests too");
            });
        }
    }
}
