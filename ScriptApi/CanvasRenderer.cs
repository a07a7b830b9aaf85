using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // The drawable state of one UI element: the UI layer hands it the mesh,
    // materials, texture, colour and clipping it built; the engine batches it
    // with its canvas. Main thread only.
    public sealed class CanvasRenderer : Component
    {
        public void SetColor(Color color) { INTERNAL_CALL_SetColor(this, ref color); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetColor();

        public void EnableRectClipping(Rect rect) { INTERNAL_CALL_EnableRectClipping(this, ref rect); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DisableRectClipping();

        public extern bool hasPopInstruction { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern int materialCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetMaterial(Material material, int index);

        // At least one slot; the material goes into slot 0.
        public void SetMaterial(Material material, Texture texture)
        {
            materialCount = System.Math.Max(1, materialCount);
            SetMaterial(material, 0);
            SetTexture(texture);
        }

        public extern int popMaterialCount { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPopMaterial(Material material, int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTexture(Texture texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetMesh(Mesh mesh);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear();

        public extern bool cull
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Place in the canvas's draw order; -1 when not under a canvas.
        public extern int absoluteDepth { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Whether the element's bounds or placement changed since its canvas last took them.
        public extern bool hasMoved { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetColor(CanvasRenderer self, ref Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_EnableRectClipping(CanvasRenderer self, ref Rect rect);
    }
}
