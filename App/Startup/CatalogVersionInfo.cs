using System.Globalization;
using Newtonsoft.Json;
using Newtonsoft.Json.Linq;

namespace KyvexApp
{
    // The catalog the web service announces: reply → result → catalog →
    // url, version, stamp and note, each the text form of its JSON token
    // (a string or a number alike).
    public sealed class CatalogVersionInfo
    {
        public string DatabaseUrl;
        public int Version;
        public long Stamp;  // not used
        public string Note; // not used

        // Null for a reply the start-up cannot use: none, no result or
        // catalog object, no URL, or a version that is not a whole decimal
        // number (invariant culture). A stamp that is not a number reads as 0.
        public static CatalogVersionInfo FromReply(JObject reply)
        {
            JObject result = reply == null ? null : reply[AppTexts.ReplyResultKey] as JObject;
            JObject catalog = result == null ? null : result[AppTexts.ReplyCatalogKey] as JObject;
            if (catalog == null)
                return null;
            string url = TextOf(catalog[AppTexts.ReplyUrlKey]);
            int version;
            if (url == null || !int.TryParse(TextOf(catalog[AppTexts.ReplyVersionKey]), NumberStyles.AllowLeadingSign,
                                             CultureInfo.InvariantCulture, out version))
                return null;
            long stamp;
            long.TryParse(TextOf(catalog[AppTexts.ReplyStampKey]), NumberStyles.AllowLeadingSign,
                          CultureInfo.InvariantCulture, out stamp);
            return new CatalogVersionInfo
            {
                DatabaseUrl = url,
                Version = version,
                Stamp = stamp,
                Note = TextOf(catalog[AppTexts.ReplyNoteKey]) ?? ""
            };
        }

        static string TextOf(JToken token)
        {
            if (token == null || token.Type == JTokenType.Null)
                return null;
            var value = token as JValue;
            return value != null ? value.ToString(CultureInfo.InvariantCulture) : token.ToString(Formatting.None);
        }
    }
}
