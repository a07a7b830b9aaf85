using System;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // What the audio behaviours of tracked pages share: the audio source of
    // their own object follows the pages in view (played or resumed when one
    // is found, paused when one is lost; the hint shows while none is seen
    // and the parked object goes out of sight on every loss), or, in the
    // page-independent mode, plays whatever the tracking does (the other
    // view shows, the hint hides). The mode button's label shows the mode.
    // Back in the first mode, the sound plays and the hint hides exactly
    // when a page is in view, pages found or lost meanwhile included.
    //
    // A missing hint, parked object, other view or label raises a
    // null-reference error where it is used; without an audio source the
    // audio calls are skipped. Main thread only.
    public abstract class PageAudioBehaviour : MonoBehaviour
    {
        public static readonly Vector3 ParkedPosition = new Vector3(10000, 10000, 10000);

        public GameObject hint;
        public GameObject parked;
        public GameObject altView;
        // The mode button's label: it shows ModeText.
        public Text label;
        public AudioSource audioSource;
        public bool followTracking = true;
        public bool pageVisible;

        // Whether a page was in view at the last found or lost that came
        // while the sound played without the pages; null when none came. On
        // the way back to following the pages it takes the place of the
        // stale pageVisible, so the sound and the hint follow the page as it
        // is now, not as it was when the mode was left.
        bool? m_SeenWhileIndependent;

        // The text the mode button's label shows.
        public string ModeText { get; private set; }

        protected virtual string FollowModeText { get { return AppTexts.ModeFollowText; } }
        protected virtual string AlwaysModeText { get { return AppTexts.ModeAlwaysText; } }

        protected void TakeAudioSource()
        {
            audioSource = GetComponent<AudioSource>();
        }

        public void OnPageFound()
        {
            if (!followTracking)
            {
                m_SeenWhileIndependent = true;
                return;
            }
            hint.SetActive(false);
            if (audioSource != null)
                PlayOrResume();
            pageVisible = true;
        }

        public void OnPageLost()
        {
            if (!followTracking)
            {
                m_SeenWhileIndependent = false;
                return;
            }
            hint.SetActive(true);
            if (audioSource != null)
                audioSource.Pause();
            parked.transform.position = ParkedPosition;
            pageVisible = false;
        }

        public void UpdateMode()
        {
            if (followTracking)
            {
                if (m_SeenWhileIndependent.HasValue)
                    pageVisible = m_SeenWhileIndependent.Value;
                m_SeenWhileIndependent = null;
                if (audioSource != null)
                {
                    if (pageVisible)
                        audioSource.UnPause();
                    else
                        audioSource.Pause();
                }
                ShowModeText(FollowModeText);
                altView.SetActive(false);
                hint.SetActive(!pageVisible);
            }
            else
            {
                if (audioSource != null)
                    PlayOrResume();
                ShowModeText(AlwaysModeText);
                altView.SetActive(true);
                hint.SetActive(false);
            }
        }

        protected void PlayOrResume()
        {
            if (audioSource.isPlaying)
                audioSource.UnPause();
            else
                audioSource.Play();
        }

        void ShowModeText(string text)
        {
            if (label == null)
                throw new NullReferenceException(AppTexts.MissingModeLabel);
            ModeText = text;
            label.text = text;
        }
    }
}
