using System;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Texts the catalog gives (entry names, item titles) can be of any
    // length, and a label that cuts one off at its bottom edge leaves half a
    // word and no hint that more was there. Show puts as much of the text as
    // fits the label's rectangle (at its smallest best-fit size, where it
    // has one) and ends it with an ellipsis after the last whole word that
    // fits, or after the last character where no word does. A text that
    // fits is shown whole. Main thread only (it lays the text out).
    public static class FittedText
    {
        public const string Ellipsis = "\u2026";
        // Trailing characters dropped before the ellipsis.
        static readonly char[] s_Trailing = { ' ', ',', ';', ':', '.', '-', '\u2013', '\u2014', '&' };

        // The label keeps the whole text (on its FittedLabel) and fits it
        // again whenever its rectangle changes size, as when the screen turns.
        public static void Show(Text label, string text)
        {
            FittedLabel kept = label.GetComponent<FittedLabel>();
            if (kept == null)
                kept = label.gameObject.AddComponent<FittedLabel>();
            kept.WholeText = text ?? "";
            Fit(label, kept.WholeText);
        }

        public static void Fit(Text label, string text)
        {
            KeepWordsWhole(label, text);
            label.text = Fits(label, text) ? text : Shortened(label, text);
        }

        // Best fit only shrinks a text until its lines fit the label's
        // height, and a word wider than a line is broken inside itself (a
        // header of "NACHTLICHTE" over "R"). So the largest size a best-fit
        // label may take is held down to the size at which its widest word
        // fits on a line, though not below its smallest size: a word that
        // fits at none is broken at the largest. Words of scripts written
        // without spaces break between any two characters and are left out.
        static void KeepWordsWhole(Text label, string text)
        {
            if (!label.resizeTextForBestFit)
                return;
            FittedLabel kept = label.GetComponent<FittedLabel>();
            int largest = kept != null && kept.LargestSize > 0 ? kept.LargestSize : label.resizeTextMaxSize;
            if (kept != null)
                kept.LargestSize = largest;
            float width = label.rectTransform.rect.width;
            TextGenerationSettings settings = label.GetGenerationSettings(new Vector2(width, 0));
            settings.resizeTextForBestFit = false;
            settings.horizontalOverflow = HorizontalWrapMode.Overflow;
            TextGenerator generator = label.cachedTextGeneratorForLayout;
            string[] words = (text ?? "").Split(new[] { ' ', '\n' }, StringSplitOptions.RemoveEmptyEntries);
            label.resizeTextMaxSize = largest;
            for (int size = largest; size >= label.resizeTextMinSize; size--)
            {
                settings.fontSize = size;
                bool whole = true;
                foreach (string word in words)
                    if (!BreaksAnywhere(word) &&
                        generator.GetPreferredWidth(word, settings) / label.pixelsPerUnit > width + 0.5f)
                        whole = false;
                if (whole)
                {
                    label.resizeTextMaxSize = size;
                    return;
                }
            }
        }

        static bool BreaksAnywhere(string word)
        {
            foreach (char c in word)
                if (c >= '\u2E80')
                    return true;
            return false;
        }

        // Whether the text fits the label's rectangle, laid out as the label lays it out.
        public static bool Fits(Text label, string text)
        {
            Rect rect = label.rectTransform.rect;
            TextGenerationSettings settings = label.GetGenerationSettings(new Vector2(rect.width, 0));
            if (label.resizeTextForBestFit)
            {
                settings.resizeTextForBestFit = false;
                settings.fontSize = label.resizeTextMinSize;
            }
            TextGenerator generator = label.cachedTextGeneratorForLayout;
            float height = generator.GetPreferredHeight(text, settings) / label.pixelsPerUnit;
            bool oneLine = label.horizontalOverflow != (int)HorizontalWrapMode.Wrap;
            float width = oneLine ? generator.GetPreferredWidth(text, settings) / label.pixelsPerUnit : 0;
            return height <= rect.height + 0.5f && width <= rect.width + 0.5f;
        }

        // The longest cut of the text that fits with the ellipsis: the cut
        // grows with the characters kept, so a binary search finds it.
        static string Shortened(Text label, string text)
        {
            int low = 0, high = text.Length - 1;
            while (low < high)
            {
                int middle = (low + high + 1) / 2;
                if (Fits(label, Cut(text, middle)))
                    low = middle;
                else
                    high = middle - 1;
            }
            bool midWord = low > 0 && text[low] != ' ' && text[low - 1] != ' ';
            int wordEnd = midWord ? text.LastIndexOf(' ', low - 1) : -1;
            return Cut(text, wordEnd > 0 ? wordEnd : low);
        }

        // The text in lines of at most lineLength characters, broken at
        // spaces (a longer word on a line of its own is cut), at most
        // maxLines of them, the last ending in an ellipsis when words are
        // left over: for 3D texts, which do not wrap by themselves.
        public static string Wrap(string text, int lineLength, int maxLines)
        {
            var lines = new System.Collections.Generic.List<string>();
            string line = "";
            foreach (string word in (text ?? "").Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries))
            {
                string joined = line.Length == 0 ? word : line + " " + word;
                if (joined.Length <= lineLength)
                {
                    line = joined;
                    continue;
                }
                if (line.Length > 0)
                    lines.Add(line);
                line = word.Length <= lineLength ? word : word.Substring(0, lineLength - 1) + Ellipsis;
            }
            if (line.Length > 0)
                lines.Add(line);
            if (lines.Count > maxLines)
            {
                lines.RemoveRange(maxLines, lines.Count - maxLines);
                string last = lines[maxLines - 1];
                lines[maxLines - 1] = (last.Length < lineLength ? last : last.Substring(0, lineLength - 1))
                                          .TrimEnd(s_Trailing) + Ellipsis;
            }
            return string.Join("\n", lines.ToArray());
        }

        static string Cut(string text, int kept)
        {
            return text.Substring(0, kept).TrimEnd(s_Trailing) + Ellipsis;
        }
    }
}
