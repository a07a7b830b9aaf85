using System;
using System.Collections.Generic;
using System.Globalization;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // One record of a list, picked with a scrollbar, showing its entry for
    // the option picked with the DataOptionButtons (the first button to
    // start is picked). A click plays when the shown record or the option
    // changes. Without records it shows nothing. Instance is the last panel
    // awake. Main thread only.
    public class DataExplorerPanel : MonoBehaviour
    {
        public static DataExplorerPanel Instance;

        public AudioClip Click;
        public Scrollbar Scroll;
        public Text Caption;
        public Text ValueText;
        public Text FirstText;
        public Text SecondText;
        public Text ThirdText;
        public Text FourthText;
        public Text Title;
        public List<DataRecord> Records = new List<DataRecord>();
        public string Key = AppTexts.ExplorerInitialKey;
        public int ShownIndex;
        public List<DataOptionButton> Buttons = new List<DataOptionButton>();
        public bool FirstRegistration = true;
        public int Clicks;              // clicks played so far

        void Awake() { Instance = this; }

        void Start()
        {
            if (Records.Count == 0)
            {
                Debug.LogError(AppTexts.ExplorerNoRecords);
                return;
            }
            Scroll.numberOfSteps = Records.Count;
            Scroll.size = 1f / Records.Count;
            Refresh(ScrolledIndex(Scroll.value));
            ShownIndex = Records.Count;
        }

        // The record a scroll position from 0 to 1 shows.
        public int ScrolledIndex(float value) { return (int)((Records.Count - 1) * value); }

        public void OnScroll(float value)
        {
            if (Records.Count == 0)
                return;
            int index = ScrolledIndex(value);
            if (index == ShownIndex)
                return;
            Refresh(index);
            PlayClick();
            ShownIndex = index;
        }

        public void Register(DataOptionButton button)
        {
            Buttons.Add(button);
            if (FirstRegistration)
            {
                FirstRegistration = false;
                button.Select();
            }
        }

        public void Show(DataOptionButton shown)
        {
            Key = shown.Key;
            foreach (DataOptionButton button in Buttons)
            {
                if (button == shown)
                    Title.text = Key == AppTexts.ExplorerInitialKey ? Key : Key + AppTexts.ExplorerTitleSuffix;
                else
                    button.Deselect();
            }
            if (Records.Count == 0)
                return;
            int index = ScrolledIndex(Scroll.value);
            Refresh(index);
            PlayClick();
            ShownIndex = index;
        }

        // The caption, then the entry of the current key; a record without
        // one raises after the caption.
        void Refresh(int index)
        {
            DataRecord record = Records[index];
            Caption.text = record.Label.ToString(CultureInfo.InvariantCulture);
            DataEntry entry = record.Entries.Find(e => string.Equals(e.Key, Key, StringComparison.Ordinal));
            if (entry == null)
                throw new InvalidOperationException(AppTexts.ExplorerNoEntry + Key);
            ValueText.text = entry.Value.ToString(CultureInfo.InvariantCulture);
            FirstText.text = entry.First.ToString(CultureInfo.InvariantCulture);
            SecondText.text = entry.Second.ToString(CultureInfo.InvariantCulture);
            ThirdText.text = entry.Third.ToString(CultureInfo.InvariantCulture);
            FourthText.text = entry.Fourth.ToString(CultureInfo.InvariantCulture);
        }

        void PlayClick()
        {
            OneShotSound.Play(Click);
            Clicks++;
        }
    }
}
