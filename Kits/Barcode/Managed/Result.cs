namespace KyvexBarcode
{
    // One barcode read from an image: its text and its symbology.
    public sealed class Result
    {
        public string Text { get; private set; }
        public BarcodeFormat BarcodeFormat { get; private set; }

        public Result(string text, BarcodeFormat format)
        {
            Text = text;
            BarcodeFormat = format;
        }
    }
}
