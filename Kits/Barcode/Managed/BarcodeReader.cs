using System;
using System.Text;

namespace KyvexBarcode
{
    // Reads one barcode of any symbology from a raw image, with the kit's
    // default options. A reader keeps a text buffer between decodes, so one
    // reader serves one decode at a time; any thread, as the kit's decoder.
    public class BarcodeReader
    {
        // Big enough for any DataMatrix; a longer text is read again into a buffer of its size.
        const int InitialTextCapacity = 4096;

        byte[] m_Text = new byte[InitialTextCapacity];

        // The code the image holds, or null when none could be read. Raises
        // ArgumentException for pixels that are null or not width x height
        // pixels of the format, and for a format the kit does not read.
        public virtual Result Decode(byte[] rawRGB, int width, int height, BitmapFormat format)
        {
            if (rawRGB == null)
                throw new ArgumentNullException("rawRGB");
            int read;
            int length = BarcodeNative.KyvexBarcodeDecode(rawRGB, rawRGB.Length, width, height, (int)format, out read,
                                                          m_Text, m_Text.Length);
            if (length > m_Text.Length)
            {
                m_Text = new byte[length];
                length = BarcodeNative.KyvexBarcodeDecode(rawRGB, rawRGB.Length, width, height, (int)format, out read,
                                                          m_Text, m_Text.Length);
            }
            switch (length)
            {
            case BarcodeNative.NoCode:
                return null;
            case BarcodeNative.BadImage:
                throw new ArgumentException(string.Format(BarcodeTexts.BadImage, rawRGB.Length, width, height, format));
            case BarcodeNative.BadLayout:
                throw new ArgumentException(string.Format(BarcodeTexts.BadLayout, format));
            }
            if (length < 0)
                throw new InvalidOperationException(string.Format(BarcodeTexts.DecoderFailed, length));
            return new Result(Encoding.UTF8.GetString(m_Text, 0, length), (BarcodeFormat)read);
        }
    }
}
