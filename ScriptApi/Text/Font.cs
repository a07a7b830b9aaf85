using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // The font asset. A dynamic font renders the characters text asks for
    // into its texture; when that texture is rebuilt (characters moved), the
    // engine tells scripts through textureRebuilt and the font's own
    // callback, on the main thread.
    public sealed class Font : Object
    {
        public delegate void FontTextureRebuildCallback();

        // The font's own rebuild callback; null when none.
        private FontTextureRebuildCallback m_FontTextureRebuildCallback;

        // Every font's rebuilt texture, with the font.
        public static event Action<Font> textureRebuilt;

        public Font()
        {
            Internal_CreateFont(this, null);
        }

        public Font(string name)
        {
            Internal_CreateFont(this, name);
        }

        public Font(string[] names, int size)
        {
            Internal_CreateDynamicFont(this, names, size);
        }

        public static Font CreateDynamicFontFromOSFont(string fontname, int size)
        {
            return new Font(new string[] { fontname }, size);
        }

        public static Font CreateDynamicFontFromOSFont(string[] fontnames, int size)
        {
            return new Font(fontnames, size);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] GetOSInstalledFontNames();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateFont(Font self, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateDynamicFont(Font self, string[] names, int size);

        // The built-in "Arial.ttf", the font of a text that names none; null
        // while the built-in resources hold none. Asked for again once it
        // is gone (the built-in resources unload with the graphics).
        internal static Font builtinDefault
        {
            get
            {
                if (s_BuiltinDefault == null)
                    s_BuiltinDefault = Internal_GetBuiltinDefaultFont();
                return s_BuiltinDefault;
            }
        }
        static Font s_BuiltinDefault;

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Font Internal_GetBuiltinDefaultFont();

        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // At the font's own size and style.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);

        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // May rebuild the texture (textureRebuilt is raised then).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, [ParameterDefault("0")] int size,
                                                      [ParameterDefault("FontStyle.Normal")] FontStyle style);

        public void RequestCharactersInTexture(string characters, int size)
        {
            RequestCharactersInTexture(characters, size, FontStyle.Normal);
        }

        public void RequestCharactersInTexture(string characters)
        {
            RequestCharactersInTexture(characters, 0, FontStyle.Normal);
        }

        // True, with the record, when the character is in the texture at that
        // size and style; false leaves info as it was.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, [ParameterDefault("0")] int size,
                                            [ParameterDefault("FontStyle.Normal")] FontStyle style);

        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size)
        {
            return GetCharacterInfo(ch, out info, size, FontStyle.Normal);
        }

        public bool GetCharacterInfo(char ch, out CharacterInfo info)
        {
            return GetCharacterInfo(ch, out info, 0, FontStyle.Normal);
        }

        public extern bool dynamic { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int ascent { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int lineHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Four vertices a character, and four for the end of the text.
        public static int GetMaxVertsForString(string str)
        {
            return str.Length * 4 + 4;
        }

        [Obsolete("Font.textureRebuildCallback has been deprecated. Use Font.textureRebuilt instead.")]
        public FontTextureRebuildCallback textureRebuildCallback
        {
            get { return m_FontTextureRebuildCallback; }
            set { m_FontTextureRebuildCallback = value; }
        }

        internal void add_FontTextureRebuildCallback(FontTextureRebuildCallback value)
        {
            m_FontTextureRebuildCallback = (FontTextureRebuildCallback)Delegate.Combine(m_FontTextureRebuildCallback, value);
        }

        internal void remove_FontTextureRebuildCallback(FontTextureRebuildCallback value)
        {
            m_FontTextureRebuildCallback = (FontTextureRebuildCallback)Delegate.Remove(m_FontTextureRebuildCallback, value);
        }

        // Called by the engine after it rebuilt the font's texture: the
        // subscribers of textureRebuilt first, then the font's own callback.
        // A throwing subscriber ends the call there.
        static void InvokeTextureRebuilt_Internal(Font font)
        {
            Action<Font> handlers = textureRebuilt;
            if (handlers != null)
                handlers(font);
            if (font.m_FontTextureRebuildCallback != null)
                font.m_FontTextureRebuildCallback();
        }
    }
}
