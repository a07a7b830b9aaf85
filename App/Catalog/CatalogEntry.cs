namespace KyvexApp
{
    // One publication of the catalog (a tile of the home screen): a row of
    // the server's CatalogEntry table, columns in the table's order.
    public class CatalogEntry
    {
        public int Id { get; set; }
        public int Kind { get; set; }
        public string Slug { get; set; }
        public string Name { get; set; }
        public string Description { get; set; }
        // Its thumbnail; the local copy is named by the URL's file name.
        public string ThumbnailUrl { get; set; }
    }
}
