namespace KyvexBarcode
{
    // Barcode symbologies, one bit each (the kit's barcode::Format values).
    public enum BarcodeFormat
    {
        AZTEC = 1,
        CODABAR = 2,
        CODE_39 = 4,
        CODE_93 = 8,
        CODE_128 = 16,
        DATA_MATRIX = 32,
        EAN_8 = 64,
        EAN_13 = 128,
        ITF = 256,
        MAXICODE = 512,
        PDF_417 = 1024,
        QR_CODE = 2048,
        RSS_14 = 4096,
        RSS_EXPANDED = 8192,
        UPC_A = 16384,
        UPC_E = 32768,
        MICRO_QR_CODE = 65536,
    }

    // Pixel layouts of the images handed to the reader (the kit's
    // barcode::BitmapFormat values); rows top to bottom, no padding.
    public enum BitmapFormat
    {
        Unknown = 0,
        Gray8 = 1,  // one luminance byte a pixel
        RGB24 = 2,  // R, G, B bytes a pixel
    }
}
