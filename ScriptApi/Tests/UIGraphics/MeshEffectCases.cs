using System;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUITests
{
    // Shadow, outline and position-as-UV1 on a plain graphic's quad, read by
    // a mesh recorder added after them (it sees what the effects made).
    public static class MeshEffectCases
    {
        static string Offsets(MeshRecorder after, List<Vector3> source, int group)
        {
            // The offsets of one group of 6 triangle-list vertices from the
            // source quad's triangle list (0 1 2, 2 3 0).
            int[] order = { 0, 1, 2, 2, 3, 0 };
            List<string> texts = new List<string>();
            for (int i = 0; i < 6; i++)
            {
                Vector3 d = after.positions[group * 6 + i] - source[order[i]];
                texts.Add(d.x + "," + d.y);
            }
            return string.Join(" ", texts.ToArray());
        }

        static string Same6(string offset) { return string.Join(" ", new[] { offset, offset, offset, offset, offset, offset }); }

        // A 100 x 40 plain graphic with the effects, then a recorder.
        static MeshRecorder Make(string name, Color color, params Type[] effects)
        {
            GameObject gameObject = UIScene.Make(name, 100, 40);
            PlainGraphic graphic = gameObject.AddComponent<PlainGraphic>();
            graphic.color = color;
            foreach (Type effect in effects)
                gameObject.AddComponent(effect);
            return gameObject.AddComponent<MeshRecorder>();
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                MeshRecorder plain = Make("Plain", Color.white);
                UIScene.Rebuild();
                List<Vector3> quad = plain.positions;
                t.Same(plain.vertexCount, 4, "the plain graphic is one quad");

                MeshRecorder shadowed = Make("Shadowed", new Color(1f, 1f, 1f, 128 / 255f), typeof(Shadow));
                UIScene.Rebuild();
                t.Same(shadowed.vertexCount, 12, "a shadow on one quad gives 12 vertices");
                t.Same(Offsets(shadowed, quad, 0), Same6("1,-1"), "the first 6 are offset by (1, -1)");
                t.Same(Offsets(shadowed, quad, 1), Same6("0,0"), "then the source vertices");
                Color32 shade = shadowed.colours[0], source = shadowed.colours[6];
                t.Same(shade.r + "," + shade.g + "," + shade.b + "," + shade.a, "0,0,0,63", "black at 127 x 128 / 255");
                t.Same(source.a, (byte)128, "the source keeps its alpha");
                Shadow shadow = shadowed.GetComponent<Shadow>();
                shadow.useGraphicAlpha = false;
                UIScene.Rebuild();
                t.Same(shadowed.colours[0].a, (byte)127, "without the graphic's alpha the effect's own");

                shadow.effectDistance = new Vector2(1000f, -5f);
                t.Same(UIScene.V(shadow.effectDistance), "600,-5", "the distance is clamped to 600");
                int dirty = 0;
                shadowed.GetComponent<PlainGraphic>().RegisterDirtyVerticesCallback(() => ++dirty);
                shadow.effectDistance = new Vector2(700f, -5f);
                t.Same(dirty, 0, "a distance that clamps to the stored one marks nothing");
                shadow.effectColor = shadow.effectColor;
                shadow.useGraphicAlpha = false;
                t.Same(dirty, 2, "colour and alpha use mark on every assignment");
                shadow.enabled = false;
                t.Same(dirty, 3, "disabling the effect marks the graphic");
                UIScene.Rebuild();
                t.Same(shadowed.vertexCount, 4, "and a disabled effect leaves the mesh alone");
                shadow.enabled = true;
                t.Same(dirty, 4, "so does enabling it");

                MeshRecorder outlined = Make("Outlined", Color.white, typeof(Outline));
                UIScene.Rebuild();
                t.Same(outlined.vertexCount, 30, "an outline on one quad gives 30 vertices");
                string[] expected = { "1,-1", "1,1", "-1,-1", "-1,1", "0,0" };
                for (int g = 0; g < 5; g++)
                    t.Same(Offsets(outlined, quad, g), Same6(expected[g]), "group " + g + " of the outline");

                MeshRecorder both = Make("Both", Color.white, typeof(Shadow), typeof(Outline));
                UIScene.Rebuild();
                t.Same(both.vertexCount, 60, "an outline after a shadow works on the shadow's 12 vertices");

                MeshRecorder uv1 = Make("UV1", Color.white, typeof(PositionAsUV1));
                UIScene.Rebuild();
                t.Same(uv1.vertexCount, 4, "position as UV1 keeps the vertex count");
                t.Same(uv1.Uvs(), "0,0 0,1 1,1 1,0", "and channel 0");
                t.Same(uv1.Positions(), "-50,-20 -50,20 50,20 50,-20", "over the quad's corners");
                t.Same(UV1Text(uv1.gameObject), "-50,-20 -50,20 50,20 50,-20", "channel 1 holds each position's x and y");

                GameObject bare = UIScene.Make("Bare");
                Shadow lonely = bare.AddComponent<Shadow>();
                lonely.enabled = false;
                lonely.effectColor = Color.red;
                t.That(true, "an effect without a graphic switches and changes without one");
            });
        }

        // Channel 1 of the mesh the graphic handed its renderer: read by a
        // recorder of channel 1.
        static string UV1Text(GameObject gameObject)
        {
            UV1Recorder recorder = gameObject.AddComponent<UV1Recorder>();
            gameObject.GetComponent<PlainGraphic>().SetVerticesDirty();
            UIScene.Rebuild();
            return recorder.text;
        }
    }

    public class UV1Recorder : MonoBehaviour, IMeshModifier
    {
        public string text;

        public void ModifyMesh(Mesh mesh)
        {
            List<string> texts = new List<string>();
            foreach (Vector2 uv in mesh.uv2)
                texts.Add(uv.x + "," + uv.y);
            text = string.Join(" ", texts.ToArray());
        }
    }
}
