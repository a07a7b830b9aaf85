namespace KyvexApp
{
    // What opening a content item does, by its type text.
    public enum ContentKind
    {
        SceneA = 0,   // the tracked page with 3D content and sound
        Bundle = 1,   // an asset bundle's scene
        SceneB = 2,   // the tracked page with video
        WebPage = 3,
    }
}
