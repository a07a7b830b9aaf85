using System.Collections;
using KyvexEngine;

namespace KyvexApp
{
    // An animated indicator with five modes: mode 0 shows modeZeroView,
    // mode 3 modeThreeView, modes 1, 2 and 4 neither. The intro state plays
    // 2 s after Start; in mode 4 the loop state plays every modePeriod
    // seconds. modeAnimator plays each state; the last one asked for is kept
    // in RequestedState, with a count of the requests. Main thread only.
    public class ModeIndicator : MonoBehaviour
    {
        public const float IntroDelay = 2.0f;   // seconds after Start

        public GameObject modeZeroView;
        public GameObject modeThreeView;
        public Animator modeAnimator;
        public float modeTimer;                 // seconds
        public float modePeriod = 5.0f;         // seconds
        public int currentMode = 4;
        public string RequestedState;
        public int StateRequests;

        void Start()
        {
            StartCoroutine(Intro());
            ApplyMode();
        }

        IEnumerator Intro()
        {
            yield return new WaitForSeconds(IntroDelay);
            modeTimer = 0;
            PlayState(AppTexts.ModeIntroState);
        }

        void PlayState(string state)
        {
            RequestedState = state;
            StateRequests++;
            modeAnimator.Play(state);
        }

        void ApplyMode()
        {
            switch (currentMode)
            {
            case 0: ShowViews(true, false); break;
            case 1:
            case 2:
            case 4: ShowViews(false, false); break;
            case 3: ShowViews(false, true); break;
            }
        }

        void ShowViews(bool zero, bool three)
        {
            modeZeroView.SetActive(zero);
            modeThreeView.SetActive(three);
        }

        void SetMode(int mode)
        {
            currentMode = mode;
            ApplyMode();
        }

        public void SetMode0() { SetMode(0); }
        public void SetMode1() { SetMode(1); }
        public void SetMode2() { SetMode(2); }
        public void SetMode3() { SetMode(3); }
        public void SetMode4() { SetMode(4); }

        void Update() { Advance(Time.deltaTime); }

        // The mode timer moved on by that many seconds.
        public void Advance(float seconds)
        {
            modeTimer += seconds;
            if (modeTimer < modePeriod)
                return;
            if (currentMode == 4)
                PlayState(AppTexts.ModeLoopState);
            modeTimer -= modePeriod;
        }

        public void Replay()
        {
            PlayState(AppTexts.ModeIntroState);
            modeTimer = 0;
        }

        // Asks in the app's confirmation dialog whether to quit: the first
        // button stays (hides the dialog), the second quits.
        public static void ConfirmQuit()
        {
            ConfirmDialog dialog = AppController.Instance.Dialog;
            dialog.Show(AppTexts.QuitTitle, AppTexts.QuitMessage, AppTexts.QuitStayCaption, AppTexts.QuitLeaveCaption,
                        dialog.Hide, Application.Quit);
        }
    }
}
