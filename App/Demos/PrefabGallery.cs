using System.Collections;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // A browser of 3D models with a transition animator. In the start level
    // (index 0) it follows the tracked page instead: the name of the model
    // of the first tracked anchor's pair (anchors 2k and 2k+1 show model k)
    // of the MultiTargetContent on GalleryTargetsObjectName, and the empty
    // hint while nothing is tracked. In other levels it shows the models one
    // at a time at the origin, stepped by ShowItem (buttons). Escape quits.
    // The transition animator's object shows for 1.5 s at Start and again
    // before a level is loaded; each time the trigger
    // AppTexts.GalleryTransitionTrigger starts its controller's transition.
    // Empty fields raise null-reference errors where used; ShowItem with no
    // prefabs an index error. Main thread only.
    public class PrefabGallery : MonoBehaviour
    {
        public const float AnimatorShownFor = 1.5f;    // seconds after Start
        public const float LoadAfter = 1.0f;           // seconds after the transition starts

        public GameObject emptyHint;
        public Text nameLabel;
        public string[] modelNames = new string[0];
        public GameObject[] prefabs = new GameObject[0];
        public Animator transitionAnimator;
        public AudioClip clickClip;
        public bool watchTargets;
        public int modelIndex;
        public GameObject shownModel;
        public AudioSource clickSource;

        void Start()
        {
            watchTargets = Application.loadedLevel == 0;
            if (!watchTargets)
            {
                Physics.gravity = new Vector3(0, -9.81f, 0);
                ShowItem(0);
            }
            clickSource = new GameObject(AppTexts.GalleryClickObjectName).AddComponent<AudioSource>();
            transitionAnimator.SetTrigger(AppTexts.GalleryTransitionTrigger);
            StartCoroutine(HideAnimator());
        }

        // Steps through the models, held at the first and the last; the
        // shown model is made again even when the index stays.
        public void ShowItem(int step)
        {
            modelIndex = Mathf.Clamp(modelIndex + step, 0, prefabs.Length - 1);
            if (shownModel != null)
                DestroyImmediate(shownModel);
            shownModel = (GameObject)Instantiate(prefabs[modelIndex], Vector3.zero, Quaternion.identity);
            nameLabel.text = modelNames[modelIndex];
        }

        public void LoadLevelAfterTransition(int level)
        {
            transitionAnimator.gameObject.SetActive(true);
            transitionAnimator.SetTrigger(AppTexts.GalleryTransitionTrigger);
            StartCoroutine(LoadLevelLater(level));
        }

        public void PlayClick() { clickSource.PlayOneShot(clickClip); }

        IEnumerator HideAnimator()
        {
            yield return new WaitForSeconds(AnimatorShownFor);
            transitionAnimator.gameObject.SetActive(false);
        }

        IEnumerator LoadLevelLater(int level)
        {
            yield return new WaitForSeconds(LoadAfter);
            Application.LoadLevelAsync(level);
        }

        void Update()
        {
            if (Input.GetKeyDown(KeyCode.Escape))
                Application.Quit();
            if (!watchTargets)
                return;
            List<int> tracked = GameObject.Find(AppTexts.GalleryTargetsObjectName).GetComponent<MultiTargetContent>().trackedAnchors;
            emptyHint.SetActive(tracked.Count == 0);
            nameLabel.text = tracked.Count == 0 ? "" : modelNames[tracked[0] / 2];
        }
    }
}
