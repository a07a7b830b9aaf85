using System;
using System.Collections;
using System.Globalization;
using KyvexEngine;

namespace KyvexApp
{
    // The page audio of the open content item (CurrentContent): at Start it
    // shows the loading popup and loads the item's media file as a clip, then
    // follows the pages as TrackedAudioToggle does. The clip is polled every
    // PollSeconds until ready, then taken as a 2D clip, named after the file,
    // given to the audio source and the popup hides; a page already in view
    // (or the page-independent mode) then plays it at once, since the found
    // events before it played a source without a clip, which is silent. A
    // clip that is not ready within ReadyTimeout seconds (a media file that
    // is no sound), a request that fails or no open item ends the wait: the
    // reason is logged and the popup says the sound cannot be played, for
    // FailureSeconds. The popup is hidden or changed only while it still
    // shows this loading message, so a message shown since (a data set that
    // did not load) stays. Main thread only.
    public class ContentAudioPlayer : TrackedAudioToggle
    {
        public const float PollSeconds = 1.0f;
        public const float ReadyTimeout = 10.0f;
        public const float FailureSeconds = 5.0f;

        // Makes the request of a file URL; tests put their own in its place.
        internal static Func<string, MediaClipRequest> OpenRequest = url => new MediaClipRequest(url);

        int m_LoadingShow;  // the popup's show count once it showed the loading message

        public bool Loading { get; private set; }

        protected override void Start()
        {
            TakeAudioSource();
            MessagePopup popup = AppController.Instance.Popup;
            popup.SetTitle(AppTexts.LoadingTitle);
            popup.SetMessage(AppTexts.LoadingMessage);
            popup.Show();
            m_LoadingShow = popup.ShowCount;
            Loading = true;
            StartCoroutine(LoadClip());
            Subscribe();
        }

        IEnumerator LoadClip()
        {
            ContentItem item = CurrentContent.Instance.Item;
            if (item == null)
            {
                Fail(AppTexts.LogNoCurrentItem);
                yield break;
            }
            string path = AppPrefs.MediaPath(item);
            MediaClipRequest request = OpenRequest(AppPrefs.FileUrl(path));
            for (float waited = 0; !request.Ready; waited += PollSeconds)
            {
                string failure = request.Failure;
                if (failure == null && waited >= ReadyTimeout)
                    failure = string.Format(CultureInfo.InvariantCulture, AppTexts.ClipNotReady, ReadyTimeout, path);
                if (failure != null)
                {
                    Fail(AppTexts.LogClipFailed + failure);
                    yield break;
                }
                yield return new WaitForSeconds(PollSeconds);
            }
            AudioClip clip = request.TakeClip();
            if (clip == null)
            {
                Fail(AppTexts.LogClipFailed + AppTexts.ClipNotMade + path);
                yield break;
            }
            clip.name = AppPrefs.FileNameOfUrl(path);
            Loading = false;
            if (LoadingShown())
                AppController.Instance.Popup.Hide();
            DebugConsole.Log(AppTexts.LogClipLoaded + clip.name);
            if (audioSource == null)
                yield break;
            audioSource.clip = clip;
            if (!followTracking || pageVisible)
                PlayOrResume();
        }

        void Fail(string logLine)
        {
            Loading = false;
            DebugConsole.LogError(logLine);
            if (LoadingShown())
                AppController.Instance.ShowFor(AppTexts.ErrorTitle, AppTexts.PageSoundFailedText, FailureSeconds);
        }

        bool LoadingShown()
        {
            MessagePopup popup = AppController.Instance.Popup;
            return popup.Visible && popup.ShowCount == m_LoadingShow;
        }
    }

    // The media file's clip as it downloads: the 3D clip is polled until it
    // is ready, then the clip is taken again as a 2D clip.
    internal class MediaClipRequest
    {
        readonly string m_Url;
        readonly WWW m_Request;
        AudioClip m_Clip3D;

        // Null for a stand-in that makes no request.
        public MediaClipRequest(string url)
        {
            m_Url = url;
            if (url == null)
                return;
            m_Request = new WWW(url);
            m_Clip3D = m_Request.GetAudioClip(true);
        }

        // Why no clip can come, or null while one may.
        public virtual string Failure
        {
            get
            {
                if (!m_Request.isDone || string.IsNullOrEmpty(m_Request.error))
                    return null;
                return string.Format(CultureInfo.InvariantCulture, AppTexts.ClipRequestFailed, m_Url,
                                     m_Request.error);
            }
        }

#pragma warning disable 618 // the readiness the engine offers for download clips
        public virtual bool Ready
        {
            get
            {
                if (m_Clip3D == null)
                    m_Clip3D = m_Request.GetAudioClip(true);
                return m_Clip3D != null && m_Clip3D.isReadyToPlay;
            }
        }
#pragma warning restore 618

        public virtual AudioClip TakeClip() { return m_Request.GetAudioClip(false); }
    }
}
