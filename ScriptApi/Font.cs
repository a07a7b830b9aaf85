namespace KyvexEngine
{
    // A font asset: what GUI styles and skins draw their text with.
    public sealed class Font : Object
    {
        Font() {}
    }
}
