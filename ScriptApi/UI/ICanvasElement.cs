namespace KyvexEngine.UI
{
    // The stages of the canvas update, in the order they run.
    public enum CanvasUpdate
    {
        PreLayout = 0,      // layout queue: prepare what layout reads
        Layout = 1,         // layout queue: compute layout
        PostLayout = 2,     // layout queue: read the finished layout
        PreRender = 3,      // graphic queue: rebuild meshes and materials
        LatePreRender = 4,  // graphic queue: work after every other graphic rebuild
        MaxUpdateValue = 5
    }

    // Something the canvas update registry rebuilds: it registers when it
    // changes and gets Rebuild once per stage of the next update.
    public interface ICanvasElement
    {
        // Elements ignore the stages they have nothing to do in.
        void Rebuild(CanvasUpdate executing);

        // Orders the layout queue by depth; the context of a logged exception.
        Transform transform { get; }

        // Gone elements are dropped from the queues.
        bool IsDestroyed();
    }
}
