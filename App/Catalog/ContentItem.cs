namespace KyvexApp
{
    // One page or medium of a catalog entry, downloadable and openable: a row
    // of the server's ContentItem table, columns in the table's order.
    public class ContentItem
    {
        // Names the item's local folder.
        public int Id { get; set; }
        // The Id of its catalog entry.
        public int EntryId { get; set; }
        public int Number { get; set; }
        // The text of the item's DataMatrix label.
        public string Code { get; set; }
        // The tracking kit's data-set files; empty when the item has none.
        public string DataSetDescriptionUrl { get; set; }
        public string DataSetDataUrl { get; set; }
        public string TypeText { get; set; }
        public string Title { get; set; }
        public string Subtitle { get; set; }
        // The main file: audio, video, asset bundle or web page.
        public string MediaUrl { get; set; }
        public string PreviewUrl { get; set; }
        public double Duration { get; set; }
        // Bytes of the main file.
        public double Size { get; set; }
        public double Version { get; set; }
        public string Created { get; set; }
        // Lower-case hexadecimal MD5 of the main file.
        public string Checksum { get; set; }
        public string Updated { get; set; }
    }
}
