using System;
using System.Globalization;
using System.IO;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // A panel of the content grid: its item's number, title and size, and
    // one of four groups by the state of the item's files: not downloaded,
    // downloading (the size text then shows "<done> / <size>"), downloaded,
    // and with it the update marker when the main file is not the
    // catalog's (as opening judges it: an item without a checksum needs no
    // update). A web page has no files: no group and no size. Download
    // fetches the item's files (then Refresh; a failure is logged with its
    // reason and shows the error popup for 3 s, then Refresh; a failed
    // update leaves the item's files as they were); Delete removes them;
    // Open opens the item
    // (CurrentContent.Open: the download dialog when its files are not
    // there, as for a scanned code). The buttons are the scene's:
    // DownloadButtons call Download, DeleteButtons Delete, OpenButtons Open
    // (the whole panel is one). Refresh hashes a downloaded item's main
    // file. Main thread only.
    public class ContentItemPanel : MonoBehaviour
    {
        public const int NotDownloaded = 0;
        public const int Downloaded = 1;
        public const int Downloading = 2;
        public const int NothingToShow = 3;

        public ContentItem Item;
        public int State;  // one of the four values above
        public Text NumberText;
        public Text TitleText;
        public Text SizeLabel;
        public GameObject NotDownloadedGroup;
        public GameObject DownloadingGroup;
        public GameObject UpdateGroup;
        public GameObject DownloadedGroup;
        public Button[] DownloadButtons;
        public Button[] DeleteButtons;
        public Button[] OpenButtons;

        void Awake()
        {
            foreach (Button button in OpenButtons ?? new Button[0])
                button.onClick.AddListener(Open);
            foreach (Button button in DownloadButtons ?? new Button[0])
                button.onClick.AddListener(Download);
            foreach (Button button in DeleteButtons ?? new Button[0])
                button.onClick.AddListener(Delete);
        }

        void Start()
        {
            Refresh();
        }

        // A null item or a missing label logs and leaves nothing to show.
        public void Set(ContentItem item)
        {
            Item = item;
            try
            {
                NumberText.text = Item.Number.ToString(CultureInfo.InvariantCulture);
                FittedText.Show(TitleText, Item.Title);
            }
            catch (NullReferenceException)
            {
                DebugConsole.LogError(AppTexts.LogPanelUnset);
                State = NothingToShow;
            }
        }

        public void Refresh()
        {
            UpdateState();
            UpdateGroups();
            UpdateSize();
        }

        // A tap while the item's files are already coming (from this panel
        // or the download dialog) starts nothing more.
        public void Download()
        {
            if (ContentOpener.IsDownloading(Item))
                return;
            State = Downloading;
            UpdateGroups();
            ContentOpener.StartDownload(Item, percent => SizeLabel.text = ProgressText(Item, percent), Refresh, error =>
            {
                DebugConsole.LogError(AppTexts.LogDownloadFailed + error.Message);
                AppController.Instance.ShowFor(AppTexts.ErrorTitle, DiskFull.TextFor(error, AppTexts.ErrorText), 3.0f);
                Refresh();
            });
        }

        public void Open()
        {
            CurrentContent.Open(Item);
        }

        // The size text stays as it was. Files already gone leave nothing to
        // delete; a folder the device does not let go is logged and the error
        // popup says so for 3 s. Either way the panel then shows what is left.
        public void Delete()
        {
            try
            {
                ContentOpener.DeleteLocalFolder(Item);
            }
            catch (DirectoryNotFoundException)
            {
            }
            catch (Exception e)
            {
                DebugConsole.LogError(AppTexts.LogDeleteFailed + e.Message);
                AppController.Instance.ShowFor(AppTexts.ErrorTitle, AppTexts.DeleteFailedText, 3.0f);
            }
            UpdateState();
            UpdateGroups();
        }

        // "<bytes done> / <size>", as SizeText gives them.
        public static string ProgressText(ContentItem item, int percent)
        {
            return AppPrefs.SizeText(percent * (item.Size / 100)) + AppTexts.ProgressSeparator + AppPrefs.SizeText(item.Size);
        }

        bool IsWebPage { get { return Item != null && ContentOpener.TypeOf(Item) == ContentKind.WebPage; } }

        void UpdateState()
        {
            if (Item == null || IsWebPage)
                return;
            State = ContentOpener.IsDownloaded(Item) ? Downloaded : NotDownloaded;
        }

        void UpdateGroups()
        {
            if (IsWebPage)
            {
                ShowGroups(false, false, false, false);
                return;
            }
            switch (State)
            {
            case NotDownloaded: ShowGroups(false, false, false, true); break;
            case Downloaded: ShowGroups(false, true, !ContentOpener.DigestMatches(Item), false); break;
            case Downloading: ShowGroups(true, false, false, false); break;
            case NothingToShow: ShowGroups(false, false, false, false); break;
            }
        }

        void ShowGroups(bool downloading, bool downloaded, bool update, bool notDownloaded)
        {
            DownloadingGroup.SetActive(downloading);
            DownloadedGroup.SetActive(downloaded);
            UpdateGroup.SetActive(update);
            NotDownloadedGroup.SetActive(notDownloaded);
        }

        void UpdateSize()
        {
            if (Item == null)
                return;
            SizeLabel.text = IsWebPage ? "" : AppPrefs.SizeText(Item.Size);
        }
    }
}
