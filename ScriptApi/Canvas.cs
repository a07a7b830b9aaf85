using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // The root of a UI hierarchy. Reads of the scale factor and reference
    // pixels per unit give the root canvas's values, and so do their writes;
    // sorting reads follow the nearest canvas, this one or above, that
    // overrides sorting or is the root. Once per frame, after the late
    // updates and before the canvases are batched, the engine raises
    // willRenderCanvases: the UI layer finishes its layout and mesh work
    // there. Main thread only.
    public sealed class Canvas : Behaviour
    {
        public delegate void WillRenderCanvases();

        public static event WillRenderCanvases willRenderCanvases;

        public extern RenderMode renderMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isRootCanvas { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Camera worldCamera { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float scaleFactor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern float referencePixelsPerUnit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool pixelPerfect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Position among the drawn canvases; their count when not drawn.
        public extern int renderOrder { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool overrideSorting
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        // Stored in 16 bits: 32768 reads back as -32768.
        public extern int sortingOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int sortingLayerID
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int cachedSortingLayerValue { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The material of UI graphics without one of their own ("Default UI Material").
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material GetDefaultCanvasMaterial();

        // Raises willRenderCanvases now.
        public static void ForceUpdateCanvases() { SendWillRenderCanvases(); }

        // Called by the engine once a frame. A throwing subscriber ends this
        // frame's dispatch; the engine logs the exception and still updates
        // the canvases.
        static void SendWillRenderCanvases()
        {
            if (willRenderCanvases != null)
                willRenderCanvases();
        }
    }

    // Where a canvas draws: 2 is the world; the others are screen modes.
    public enum RenderMode
    {
        ScreenSpaceOverlay = 0,
        ScreenSpaceCamera = 1,
        WorldSpace = 2
    }
}
