using System;
using System.Collections.Generic;

namespace KyvexApp
{
    // Opening a content item, from a tapped tile, a scanned code or the end
    // of a download started here. A web page needs only the network: online
    // its scene opens, offline the popup says so for 5 s. Any other kind
    // needs its files (ContentOpener.IsDownloaded): missing, a dialog offers
    // their download; present but with a main file that is not the
    // catalog's, a dialog offers to download them again; complete, the
    // loading popup shows and the item's scene loads (a bundle is loaded
    // first, then its scene). Item is set where the item opens (for a web
    // page, before the network is asked). An item whose files are being
    // downloaded now opens nothing: its download opens it, or its panel
    // shows it downloaded, when it ends.
    //
    // No road ends in a dead end: a download whose main file is still not
    // the catalog's is refused (the error popup, never the update dialog
    // again), a failed bundle load takes the loading popup away and shows
    // the error, and every opening that ends without a dialog or a new scene
    // (a failed download, an offline web page, a failed bundle, a damaged
    // download, a scene that cannot be loaded) makes the scan handler ready
    // for the next code. The network probe runs on a worker thread, so
    // frames go on while it waits.
    //
    // An update never costs the content the user has: the item's files stay
    // as they are until the new ones are downloaded and checked, and then
    // take their place (ContentOpener.StartDownload); a failed update says
    // that the content on the device is unchanged. Main thread only.
    public sealed partial class CurrentContent
    {
        // Whether the network is reachable; any thread (tests replace it).
        internal static Func<bool> NetworkProbe = StartupSync.Probe;

        public static void Open(ContentItem item)
        {
            ContentKind kind = ContentOpener.TypeOf(item);
            if (kind == ContentKind.WebPage)
            {
                OpenWebPage(item);
                return;
            }
            if (ContentOpener.IsDownloading(item))
            {
                DebugConsole.Log(AppTexts.LogAlreadyDownloading + item.Title);
                BarcodeContentHandler.MakeReady();
                return;
            }
            if (!ContentOpener.IsDownloaded(item))
            {
                DebugConsole.Log(AppTexts.LogOfferDownload + item.Title);
                AppController.Instance.Dialog.Show(AppTexts.DownloadTitle, AppTexts.DownloadText, AppTexts.CancelCaption,
                                                   AppTexts.DownloadCaption, CancelScan, () => Fetch(item, false));
                return;
            }
            if (ContentOpener.DigestMatches(item))
            {
                OpenDownloaded(item, kind);
            }
            else
            {
                DebugConsole.Log(AppTexts.LogOfferUpdate + item.Title);
                AppController.Instance.Dialog.Show(AppTexts.UpdateTitle, AppTexts.UpdateText, AppTexts.CancelCaption,
                                                   AppTexts.UpdateCaption, CancelScan, () => Fetch(item, true));
            }
        }

        static void OpenWebPage(ContentItem item)
        {
            DebugConsole.Log(AppTexts.LogOpenWebPage + item.Title);
            Instance.Item = item;
            ThreadRunner runner = ThreadRunner.Instance;
            runner.RunAsync(() =>
            {
                bool online = NetworkProbe();
                runner.QueueOnMainThread(() =>
                {
                    if (online)
                    {
                        SceneNavigator.GoWebPage();
                        return;
                    }
                    AppController.Instance.ShowFor(AppTexts.ErrorTitle, AppTexts.NoNetworkText, 5.0f);
                    BarcodeContentHandler.MakeReady();
                });
            });
        }

        static void OpenDownloaded(ContentItem item, ContentKind kind)
        {
            MessagePopup popup = AppController.Instance.Popup;
            popup.SetTitle(AppTexts.PopupTitle);
            popup.SetMessage(AppTexts.LoadingText);
            switch (kind)
            {
            case ContentKind.SceneA:
                DebugConsole.Log(AppTexts.LogOpenSceneA + item.Title);
                popup.Show();
                Instance.Item = item;
                SceneNavigator.GoSceneA();
                TellUnopened();
                break;
            case ContentKind.SceneB:
                DebugConsole.Log(AppTexts.LogOpenSceneB + item.Title);
                popup.Show();
                Instance.Item = item;
                SceneNavigator.GoSceneB();
                TellUnopened();
                break;
            default:
                DebugConsole.Log(AppTexts.LogOpenBundle + item.Title);
                popup.Show();
                BundleManager.Instance.Load(AppPrefs.FileUrl(AppPrefs.MediaPath(item)), bundle =>
                {
                    Instance.Item = item;
                    AppAnalytics.CustomEvent(item.Title, new Dictionary<string, object>());
                    SceneNavigator.GoBundleScene();
                    if (!SceneNavigator.LastLoadStarted)
                        BundleManager.Instance.Unload();  // a bundle without the scene: a later try loads it afresh
                    TellUnopened();
                }, error =>
                {
                    DebugConsole.LogError(AppTexts.LogBundleFailed + error);
                    ShowError(AppTexts.BundleFailedText);
                });
                break;
            }
        }

        // A scene that did not start loading leaves the loading popup with
        // nothing after it: the error says so instead.
        static void TellUnopened()
        {
            if (SceneNavigator.LastLoadStarted)
                return;
            DebugConsole.LogError(AppTexts.LogSceneMissing);
            ShowError(AppTexts.BundleFailedText);
        }

        // Hides the download or update dialog; the scan handler takes the next code.
        public static void CancelScan()
        {
            AppController.Instance.Dialog.Hide();
            BarcodeContentHandler.MakeReady();
        }

        // Downloads all the item's files under the downloading popup (in
        // place of the ones it has, for an update), then opens it again.
        public static void Fetch(ContentItem item, bool update)
        {
            AppController controller = AppController.Instance;
            controller.Dialog.Hide();
            MessagePopup popup = controller.Popup;
            popup.SetTitle(AppTexts.DownloadTitle);
            popup.SetMessage(AppTexts.DownloadingText);
            popup.Show();
            ContentOpener.StartDownload(item, percent => popup.SetMessage(ProgressText(item, percent)), () =>
            {
                popup.Hide();
                Open(item);
            }, error =>
            {
                DebugConsole.LogError(AppTexts.LogDownloadFailed + error.Message);
                if (error is DamagedDownloadException)
                    ShowError(AppTexts.DamagedDownloadText);
                else
                    ShowError(DiskFull.TextFor(error, update ? AppTexts.UpdateFailedText : AppTexts.ErrorText));
            });
        }

        // "<prefix><bytes done><separator><item size>", the sizes as SizeText gives them.
        public static string ProgressText(ContentItem item, int percent)
        {
            return AppTexts.ProgressPrefix + AppPrefs.SizeText(percent * (item.Size / 100)) +
                   AppTexts.ProgressSeparator + AppPrefs.SizeText(item.Size);
        }

        // The error popup for 3 s, then the scan handler ready again: a code
        // still in view would otherwise offer its download again over the
        // error within a second, before the reader could read why it failed.
        static void ShowError(string text)
        {
            AppController.Instance.ShowFor(AppTexts.ErrorTitle, text, 3.0f, BarcodeContentHandler.MakeReady);
        }
    }
}
