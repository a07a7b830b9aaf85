namespace KyvexEngine.UI
{
    // A component that changes the material the graphic on its game object
    // renders with: the graphic passes its material through each one in
    // component order, each receiving the previous one's result.
    public interface IMaterialModifier
    {
        // The material to render with; baseMaterial itself when nothing needs changing.
        Material GetModifiedMaterial(Material baseMaterial);
    }

    // An element below a mask: told when a mask above it was enabled or
    // disabled, so that it counts its masks again.
    public interface IMaskable
    {
        void RecalculateMasking();
    }
}
