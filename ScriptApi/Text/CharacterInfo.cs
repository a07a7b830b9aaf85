using System;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // The record of one glyph of a font: where it lies in the font texture
    // (uv), its quad relative to the pen (vert: x the left edge, y the top
    // edge, a negative height downwards), its advance and the size and style
    // it was made for. The properties read and write those four fields only;
    // each edge setter keeps the opposite edge, each corner setter the
    // opposite corner.
    [StructLayout(LayoutKind.Sequential)]
    public struct CharacterInfo
    {
        public int index;
        [Obsolete("CharacterInfo.uv is deprecated. Use uvBottomLeft, uvBottomRight, uvTopRight or uvTopLeft instead.")]
        public Rect uv;
        [Obsolete("CharacterInfo.vert is deprecated. Use minX, maxX, minY, maxY instead.")]
        public Rect vert;
        [Obsolete("CharacterInfo.width is deprecated. Use advance instead.")]
        public float width;
        public int size;
        public FontStyle style;
        [Obsolete("CharacterInfo.flipped is deprecated. Use uvBottomLeft, uvBottomRight, uvTopRight or uvTopLeft instead, which will be correct regardless of orientation.")]
        public bool flipped;
        // The font's ascent, which minY and maxY are measured from; the
        // engine fills it when it hands records out.
#pragma warning disable 649
        private int ascent;
#pragma warning restore 649

#pragma warning disable 618
        public int advance
        {
            get { return (int)width; }
            set { width = value; }
        }

        public int glyphWidth
        {
            get { return (int)vert.width; }
            set { vert.width = value; }
        }

        public int glyphHeight
        {
            get { return (int)(-vert.height); }
            set
            {
                float before = vert.height;
                vert.height = -value;
                vert.y += before - vert.height;
            }
        }

        public int bearing
        {
            get { return (int)vert.x; }
            set { vert.x = value; }
        }

        public int minY
        {
            get { return ascent + (int)(vert.y + vert.height); }
            set { vert.height = (value - ascent) - vert.y; }
        }

        public int maxY
        {
            get { return ascent + (int)vert.y; }
            set
            {
                float before = vert.y;
                vert.y = value - ascent;
                vert.height += before - vert.y;
            }
        }

        public int minX
        {
            get { return (int)vert.x; }
            set
            {
                float before = vert.x;
                vert.x = value;
                vert.width += before - vert.x;
            }
        }

        public int maxX
        {
            get { return (int)(vert.x + vert.width); }
            set { vert.width = value - vert.x; }
        }

        internal Vector2 uvBottomLeftUnFlipped
        {
            get { return new Vector2(uv.x, uv.y); }
            set
            {
                Vector2 topRight = uvTopRightUnFlipped;
                uv.x = value.x;
                uv.y = value.y;
                uv.width = topRight.x - uv.x;
                uv.height = topRight.y - uv.y;
            }
        }

        internal Vector2 uvBottomRightUnFlipped
        {
            get { return new Vector2(uv.x + uv.width, uv.y); }
            set
            {
                Vector2 topRight = uvTopRightUnFlipped;
                uv.width = value.x - uv.x;
                uv.y = value.y;
                uv.height = topRight.y - uv.y;
            }
        }

        internal Vector2 uvTopRightUnFlipped
        {
            get { return new Vector2(uv.x + uv.width, uv.y + uv.height); }
            set
            {
                uv.width = value.x - uv.x;
                uv.height = value.y - uv.y;
            }
        }

        internal Vector2 uvTopLeftUnFlipped
        {
            get { return new Vector2(uv.x, uv.y + uv.height); }
            set
            {
                Vector2 topRight = uvTopRightUnFlipped;
                uv.x = value.x;
                uv.height = value.y - uv.y;
                uv.width = topRight.x - uv.x;
            }
        }

        public Vector2 uvBottomLeft
        {
            get { return uvBottomLeftUnFlipped; }
            set { uvBottomLeftUnFlipped = value; }
        }

        // A turned glyph's texture corners are its unturned neighbours.
        public Vector2 uvBottomRight
        {
            get { return flipped ? uvTopLeftUnFlipped : uvBottomRightUnFlipped; }
            set
            {
                if (flipped)
                    uvTopLeftUnFlipped = value;
                else
                    uvBottomRightUnFlipped = value;
            }
        }

        public Vector2 uvTopRight
        {
            get { return uvTopRightUnFlipped; }
            set { uvTopRightUnFlipped = value; }
        }

        public Vector2 uvTopLeft
        {
            get { return flipped ? uvBottomRightUnFlipped : uvTopLeftUnFlipped; }
            set
            {
                if (flipped)
                    uvBottomRightUnFlipped = value;
                else
                    uvTopLeftUnFlipped = value;
            }
        }
#pragma warning restore 618
    }
}
