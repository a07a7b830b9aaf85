namespace KyvexApp.Json
{
    // How a value node's text was produced: by the text setter or from a
    // quoted token (Text), or by one of the typed setters. Array and object
    // nodes keep 0; Array and Object name their binary tags.
    public enum JsonValueKind
    {
        Array = 1,
        Object = 2,
        Text = 3,
        Int = 4,
        Double = 5,
        Bool = 6,
        Float = 7,
    }
}
