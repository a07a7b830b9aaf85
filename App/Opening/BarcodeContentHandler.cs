using KyvexEngine;

namespace KyvexApp
{
    // Turns the DataMatrix codes of the scanner on its game object into
    // content items and opens them. One code at a time: from a code's
    // arrival until its handling ends, later codes are ignored (Ready is
    // false). A code of the selected catalog entry's item (or one that no
    // item has) is accepted: the scan sound plays, the device vibrates and
    // the item opens, or the popup says no item has the code for 3 s. So is
    // any item's code while no entry is selected yet, whose entry becomes
    // the selected one. A code of another
    // entry's item asks whether to switch to that entry; switching stores
    // it and loads the content list, without opening the item. The code's
    // text reaches the database only as a bound value.
    //
    // Ready comes back with the dialog's first button, the not-found popup,
    // a cancelled download or update, and every opening that ends without a
    // new scene (CurrentContent.Open calls MakeReady); an opening that loads
    // a scene ends the handler with its scene. One in a scanning scene;
    // Instance is the last to wake. Main thread only.
    public class BarcodeContentHandler : MonoBehaviour
    {
        public static BarcodeContentHandler Instance;

        public bool Ready = true;
        public DataMatrixScanner Scanner;
        public AudioClip ScanSound;  // played when a code is accepted
        public DataMatrix LastCode;

        // Lets the handler, when there is one, take the next code.
        public static void MakeReady()
        {
            if (Instance != null)
                Instance.Ready = true;
        }

        void Awake()
        {
            Instance = this;
        }

        void Start()
        {
            Scanner = GetComponent<DataMatrixScanner>();
            Scanner.DataMatrixFound += OnDataMatrix;
        }

        void OnDestroy()
        {
            if (Scanner != null)
                Scanner.DataMatrixFound -= OnDataMatrix;
            Scanner = null;
            if (Instance == this)
                Instance = null;
        }

        public void OnDataMatrix(DataMatrix code)
        {
            if (!Ready)
                return;
            Ready = false;
            ContentItem item = ContentDatabase.Instance.ItemByCode(code.Text);
            // Before any publication was chosen (a first run's home) there is
            // no other one to switch from: the code's publication is chosen.
            if (item != null && ContentDatabase.Instance.EntryById(AppPrefs.GetSelectedEntry()) == null)
                AppPrefs.SetSelectedEntry(item.EntryId);
            if (item == null || item.EntryId == AppPrefs.GetSelectedEntry())
            {
                Accept(code);
                return;
            }
            DebugConsole.Log(AppTexts.LogOtherEntry + item.EntryId);
            ConfirmDialog dialog = AppController.Instance.Dialog;
            dialog.Show(AppTexts.OtherEntryTitle, AppTexts.OtherEntryText, AppTexts.OtherEntryCancelCaption,
                        AppTexts.OtherEntrySwitchCaption, () =>
                        {
                            dialog.Hide();
                            Ready = true;
                        }, () =>
                        {
                            AppPrefs.SetSelectedEntry(item.EntryId);
                            SceneNavigator.GoContentList();
                            dialog.Hide();
                        });
        }

        void Accept(DataMatrix code)
        {
            LastCode = code;
            OneShotSound.Play(ScanSound);
            Handheld.Vibrate();
            ContentItem item = ContentDatabase.Instance.ItemByCode(code.Text);
            if (item != null)
            {
                CurrentContent.Open(item);
                return;
            }
            DebugConsole.Log(AppTexts.LogCodeNotFound + code.Text);
            AppController.Instance.ShowFor(AppTexts.NotFoundTitle, AppTexts.NotFoundText, 3.0f);
            Ready = true;
        }

        // Diagnostic: logs one of two fixed lines.
        public void Diagnose(bool flag)
        {
            DebugConsole.Log(flag ? AppTexts.LogDiagnosticTrue : AppTexts.LogDiagnosticFalse);
        }
    }
}
