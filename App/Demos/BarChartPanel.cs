using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Three bars with their values and a picture for the record its
    // ChartSelector points at, in the first or the second data set (by the
    // selector's current item). Bars scale over both sets; the B bar is
    // inverted. A click plays when the shown record changes. A fraction of 1
    // shows the last record; an empty data set shows nothing. Main thread only.
    public class BarChartPanel : MonoBehaviour
    {
        public List<ChartRecord> FirstSet = new List<ChartRecord>();
        public List<ChartRecord> SecondSet = new List<ChartRecord>();
        public Text AText;
        public Text BText;
        public Text CText;
        public Image Picture;
        public Object FirstSetItem;
        public float MaxHeight = 305;
        public float MinHeight = 123;
        public AudioClip Click;
        public ChartSelector Selector;
        public BarScale AScale, BScale, CScale;
        public ChartRecord Shown;
        public int Clicks;              // clicks played so far

        void Start()
        {
            Selector = GetComponent<ChartSelector>();
            List<ChartRecord> all = SecondSet.Concat(FirstSet).ToList();
            if (all.Count == 0)
                return;
            AScale = BarScale.Over(all.Select(r => r.A), MinHeight, MaxHeight, false);
            BScale = BarScale.Over(all.Select(r => r.B), MinHeight, MaxHeight, true);
            CScale = BarScale.Over(all.Select(r => r.C), MinHeight, MaxHeight, false);
        }

        // The record shown for a fraction of a set of that many records.
        public static int RecordIndex(float fraction, int count)
        {
            return Mathf.Clamp((int)(fraction * count), 0, count - 1);
        }

        void Update()
        {
            if (Selector == null || !Selector.Active)
                return;
            List<ChartRecord> set = Selector.CurrentItem == FirstSetItem ? FirstSet : SecondSet;
            if (set.Count == 0)
                return;
            int index = RecordIndex(Selector.Fraction, set.Count);
            DebugConsole.Log(AppTexts.LogChartIndex + index);
            ChartRecord record = set[index];
            AText.text = record.A.ToString(CultureInfo.InvariantCulture) + AppTexts.ChartUnit;
            BText.text = record.B.ToString(CultureInfo.InvariantCulture) + AppTexts.ChartUnit;
            CText.text = record.C.ToString(CultureInfo.InvariantCulture);
            if (Picture != null)
                Picture.sprite = record.Picture;
            SetHeight(AText, AScale.Height(record.A, MinHeight));
            SetHeight(BText, BScale.Height(record.B, MinHeight));
            SetHeight(CText, CScale.Height(record.C, MinHeight));
            if (record != Shown)
            {
                OneShotSound.Play(Click);
                Clicks++;
            }
            Shown = record;
        }

        static void SetHeight(Text value, float height)
        {
            var bar = (RectTransform)value.transform.parent;
            bar.sizeDelta = new Vector2(bar.sizeDelta.x, height);
        }
    }
}
