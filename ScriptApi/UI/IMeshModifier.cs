namespace KyvexEngine.UI
{
    // A component that rewrites the mesh of the graphic on its game object
    // after the graphic populated it (shadows, outlines and the like). The
    // graphic calls each one in component order, every rebuild.
    public interface IMeshModifier
    {
        void ModifyMesh(Mesh mesh);
    }
}
