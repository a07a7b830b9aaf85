namespace KyvexEngine.UI
{
    // A component that says how large its rect transform wants to be. Axis 0
    // is horizontal, 1 vertical; a negative size means "not set".
    public interface ILayoutElement
    {
        // Called before the horizontal values are read.
        void CalculateLayoutInputHorizontal();
        void CalculateLayoutInputVertical();
        float minWidth { get; }
        float preferredWidth { get; }
        // Relative share of surplus width.
        float flexibleWidth { get; }
        float minHeight { get; }
        float preferredHeight { get; }
        float flexibleHeight { get; }
        // Of several elements on one object, the highest priority that sets a value wins.
        int layoutPriority { get; }
    }

    // A component that sets rect transforms: width and x first, then height and y.
    public interface ILayoutController
    {
        void SetLayoutHorizontal();
        void SetLayoutVertical();
    }

    // A controller that places its children; an enabled one on a parent
    // continues the layout root upward.
    public interface ILayoutGroup : ILayoutController
    {
    }

    // A controller that sizes its own rect transform; it runs before the
    // other controllers of its object.
    public interface ILayoutSelfController : ILayoutController
    {
    }

    // A child that answers true is left out of its parent group's layout.
    public interface ILayoutIgnorer
    {
        bool ignoreLayout { get; }
    }
}
