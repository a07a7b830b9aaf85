namespace KyvexApp
{
    // The content item the user opened last; the content scenes read it when
    // they start. One for the process, made on first use, never replaced.
    // Opening an item (Open) is in App/Opening.
    public sealed partial class CurrentContent
    {
        static CurrentContent s_Instance;

        public static CurrentContent Instance
        {
            get { return s_Instance ?? (s_Instance = new CurrentContent()); }
        }

        // Null until an item has been opened.
        public ContentItem Item { get; set; }

        CurrentContent() {}
    }
}
