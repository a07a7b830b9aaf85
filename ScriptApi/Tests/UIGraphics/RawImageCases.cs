using System;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUITests
{
    // The raw image: a texture (white without one) on one quad through a UV rectangle.
    public static class RawImageCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Frames.Tick(2);
                UIGraphicsAssets assets = UIScene.assets;
                GameObject gameObject = UIScene.Make("Raw");
                MeshRecorder mesh = gameObject.AddComponent<MeshRecorder>();
                RawImage raw = gameObject.AddComponent<RawImage>();
                int verts = 0, materials = 0;
                raw.RegisterDirtyVerticesCallback(() => ++verts);
                raw.RegisterDirtyMaterialCallback(() => ++materials);
                raw.color = new Color(1, 0, 0, 1);
                UIScene.Rebuild();
                t.That(raw.mainTexture == Texture2D.whiteTexture, "without a texture: the white texture");
                t.Same(mesh.Positions() + " / " + mesh.Uvs(), "-50,-50 -50,50 50,50 50,-50 / 0,0 0,1 1,1 1,0", "one quad with UV 0..1");
                t.Same(mesh.colours[0].r + "," + mesh.colours[0].g, "255,0", "tinted by the colour");

                verts = materials = 0;
                raw.texture = assets.square;
                t.Same(verts + "," + materials, "1,1", "a new texture marks vertices and material");
                raw.texture = assets.square;
                raw.uvRect = new Rect(0, 0, 1, 1);
                t.Same(verts + "," + materials, "1,1", "the same texture, the same UV rectangle: nothing");
                raw.uvRect = new Rect(0.25f, 0, 0.5f, 1);
                t.Same(verts + "," + materials, "2,1", "a new UV rectangle marks the vertices");
                UIScene.Rebuild();
                t.That(raw.mainTexture == assets.square, "the texture is drawn");
                t.Same(mesh.Positions() + " / " + mesh.Uvs(), "-50,-50 -50,50 50,50 50,-50 / 0.25,0 0.25,1 0.75,1 0.75,0",
                       "UV (0.25, 0, 0.5, 1): the middle half of the texture over the whole rect");

                raw.uvRect = new Rect(0, 0, 0.5f, 1);
                RectTransform rect = (RectTransform)raw.transform;
                rect.anchorMin = new Vector2(0.1f, 0.1f);
                raw.SetNativeSize();
                t.Same(UIScene.V(rect.sizeDelta) + " " + UIScene.V(rect.anchorMax), "128,128 0.1,0.1",
                       "native size of 256 x 128 at half its width: 128 x 128, the anchors collapsed");
                raw.texture = null;
                raw.uvRect = new Rect(0, 0, 1, 1);
                raw.SetNativeSize();
                Texture white = Texture2D.whiteTexture;
                t.Same(UIScene.V(rect.sizeDelta), white.width + "," + white.height, "without a texture: the white texture's size");

                RawImage loaded = GameObject.Find("LoadedRaw").GetComponent<RawImage>();
                t.That(loaded.texture == assets.square, "a texture stored under its former name m_Tex is read");
                t.Same(UIScene.R(loaded.uvRect), "0.25,0,0.5,1", "with its UV rectangle");
            });
        }
    }
}
