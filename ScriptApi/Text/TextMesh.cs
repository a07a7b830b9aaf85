using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // The 3D text component: setting its text makes the engine rebuild the
    // text's mesh (when the text differs).
    public sealed class TextMesh : Component
    {
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
