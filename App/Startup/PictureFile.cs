using System.IO;
using System.Linq;

namespace KyvexApp
{
    // Whether a local picture file is one the tiles can show: a PNG from its
    // signature to its closing IEND chunk, or a JPEG from its start-of-image
    // to its end-of-image marker (the two formats the engine's texture loader
    // decodes). A file emptied, cut short or overwritten on the device since
    // its download fails, so that it is fetched again rather than shown as
    // the loader's placeholder for good. Any thread.
    public static class PictureFile
    {
        static readonly byte[] s_PngStart = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };
        static readonly byte[] s_PngEnd = { 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82 };  // "IEND" and its CRC
        static readonly byte[] s_JpegStart = { 0xFF, 0xD8, 0xFF };
        static readonly byte[] s_JpegEnd = { 0xFF, 0xD9 };

        // False too for a missing or unreadable file.
        public static bool IsWhole(string path)
        {
            try
            {
                using (FileStream file = File.OpenRead(path))
                    return Frames(file, s_PngStart, s_PngEnd) || Frames(file, s_JpegStart, s_JpegEnd);
            }
            catch (IOException)
            {
                return false;
            }
            catch (System.UnauthorizedAccessException)
            {
                return false;
            }
        }

        // Whether the file begins with START and ends with END.
        static bool Frames(FileStream file, byte[] start, byte[] end)
        {
            if (file.Length < start.Length + end.Length)
                return false;
            return Read(file, 0, start.Length).SequenceEqual(start) &&
                   Read(file, file.Length - end.Length, end.Length).SequenceEqual(end);
        }

        static byte[] Read(FileStream file, long offset, int count)
        {
            var bytes = new byte[count];
            file.Seek(offset, SeekOrigin.Begin);
            int read = 0;
            while (read < count)
            {
                int got = file.Read(bytes, read, count - read);
                if (got == 0)
                    break;
                read += got;
            }
            return bytes;
        }
    }
}
