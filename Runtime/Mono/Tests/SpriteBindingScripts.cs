using System;
using KyvexEngine;
using KyvexEngine.Rendering;
using KyvexEngine.Sprites;

namespace KyvexTests
{
    // Calls into the sprite, sorting-layer and spherical-harmonics bindings;
    // each answers a short text.
    public static class SpriteCalls
    {
        static string V(Vector4 v) { return v.x + "," + v.y + "," + v.z + "," + v.w; }

        // A sprite without texture: its rectangles, border and layout values.
        public static string Describe(Sprite sprite)
        {
            string text = sprite.rect.width + "x" + sprite.rect.height + " ppu " + sprite.pixelsPerUnit + " border " +
                          V(sprite.border) + " texture " + (sprite.texture == null ? "none" : sprite.texture.name);
            text += " outer " + V(DataUtility.GetOuterUV(sprite)) + " inner " + V(DataUtility.GetInnerUV(sprite));
            text += " padding " + V(DataUtility.GetPadding(sprite));
            Vector2 min = DataUtility.GetMinSize(sprite);
            text += " min " + min.x + "," + min.y;
            try
            {
                text += " textureRect " + sprite.textureRect.width;
            }
            catch (Exception e)
            {
                text += " " + e.GetType().Name + " '" + e.Message + "'";
            }
            return text;
        }

        public static string NullSprite()
        {
            try
            {
                DataUtility.GetOuterUV(null);
                return "no exception";
            }
            catch (Exception e)
            {
                return e.GetType().Name + " '" + e.Message + "'";
            }
        }

        public static string Ambient()
        {
            SphericalHarmonicsL2 sh = new SphericalHarmonicsL2();
            sh.AddAmbientLight(new Color(1, 0.5f, 0.25f, 1));
            string text = sh[0, 0] + "," + sh[1, 0] + "," + sh[2, 0];
            float others = 0;
            for (int c = 0; c < 3; ++c)
                for (int k = 1; k < 9; ++k)
                    others += Math.Abs(sh[c, k]);
            sh.Clear();
            return text + " others " + others + " cleared " + sh[0, 0];
        }
    }
}
