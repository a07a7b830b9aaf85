namespace KyvexBarcode
{
    // The messages of the kit's script layer.
    static class BarcodeTexts
    {
        public const string BadImage = "{0} bytes are not an image of {1} x {2} pixels in the layout {3}";
        public const string BadLayout = "images in the layout {0} cannot be read";
        public const string DecoderFailed = "the barcode decoder failed ({0})";
    }
}
