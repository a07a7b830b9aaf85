using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Lays out the model gallery's scene as it wakes, on the screen overlay
    // canvas it sits on: the gallery (its one model Model, named ModelName)
    // with its hint at the top (shown while no page is tracked), the model's
    // name at the bottom, its transition object and, under the name, a
    // button that goes to the panels' level after the transition. The page's
    // content comes from the scene's MultiTargetContent. Main thread only.
    public class GallerySceneLayout : MonoBehaviour
    {
        public const int PanelsLevel = 1;
        static readonly Color HintColour = new Color(1f, 0.5f, 0f, 1f);

        public GameObject Model;
        public string ModelName = "";

        void Awake()
        {
            OverlayUI.MakeCanvas(gameObject, 0);
            OverlayUI.EnsureEventSystem(gameObject);
            PrefabGallery gallery = gameObject.AddComponent<PrefabGallery>();
            gallery.Prefabs = new[] { Model };
            gallery.ModelNames = new[] { ModelName };
            GameObject hint = Child(AppTexts.DemoHintName, 0, 200, 300, 40);
            OverlayUI.Backing(hint).color = HintColour;
            OverlayUI.Label(Child(AppTexts.DemoHintTextName, 0, 0, 300, 40, hint), 16).text = AppTexts.DemoHintText;
            gallery.EmptyHint = hint;
            gallery.NameLabel = OverlayUI.Label(Child(AppTexts.DemoModelNameName, 0, -160, 300, 30), 20);
            gallery.TransitionAnimator = new GameObject(AppTexts.DemoTransitionName).AddComponent<Animator>();
            GameObject button = Child(AppTexts.DemoPanelsButtonName, 0, -210, 200, 40);
            OverlayUI.Button(button, () => gallery.LoadLevelAfterTransition(PanelsLevel));
            OverlayUI.Label(Child(AppTexts.CaptionPath, 0, 0, 200, 40, button), 16).text = AppTexts.DemoPanelsCaption;
        }

        GameObject Child(string name, float x, float y, float width, float height, GameObject parent = null)
        {
            var made = new GameObject(name, typeof(RectTransform));
            made.transform.SetParent((parent ?? gameObject).transform, false);
            OverlayUI.Place(made, x, y, width, height);
            return made;
        }
    }
}
