using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Lays out the model gallery's scene as it wakes, on the screen overlay
    // canvas it sits on: the gallery (its one model Model, named ModelName)
    // with its hint at the top (shown while no page is tracked), the model's
    // name at the bottom, under the name a button that goes to the panels'
    // level after the transition, the mode indicator's badge in the top
    // right corner and the transition's banner across the screen under the
    // hint. The scene's Transition and Modes animators move the banner and
    // the badge (their clips name them by path); each is put in while its
    // animator's object is inactive, so that the animator binds it when it
    // wakes again. The page's content comes from the scene's
    // MultiTargetContent. Main thread only.
    public class GallerySceneLayout : MonoBehaviour
    {
        public const int PanelsLevel = 1;
        public const float BadgeSize = 40;       // canvas units
        static readonly Color HintColour = new Color(1f, 0.5f, 0f, 1f);
        static readonly Color BannerColour = new Color(0.1f, 0.1f, 0.12f, 1f);
        static readonly Color BadgeColour = new Color(0.8f, 0.2f, 0.6f, 1f);

        public GameObject Model;
        public string ModelName = "";
        public Animator Transition;
        public Animator Modes;

        void Awake()
        {
            OverlayUI.MakeCanvas(gameObject, 0);
            OverlayUI.EnsureEventSystem(gameObject);
            PrefabGallery gallery = gameObject.AddComponent<PrefabGallery>();
            gallery.prefabs = new[] { Model };
            gallery.modelNames = new[] { ModelName };
            GameObject hint = Child(AppTexts.DemoHintName, 0, 200, 300, 40);
            OverlayUI.Backing(hint).color = HintColour;
            OverlayUI.Label(Child(AppTexts.DemoHintTextName, 0, 0, 300, 40, hint), 16).text = AppTexts.DemoHintText;
            gallery.emptyHint = hint;
            gallery.nameLabel = OverlayUI.Label(Child(AppTexts.DemoModelNameName, 0, -160, 300, 30), 20);
            GameObject button = Child(AppTexts.DemoPanelsButtonName, 0, -210, 200, 40);
            OverlayUI.Button(button, () => gallery.LoadLevelAfterTransition(PanelsLevel));
            OverlayUI.Label(Child(AppTexts.CaptionPath, 0, 0, 200, 40, button), 16).text = AppTexts.DemoPanelsCaption;
            ModeIndicator indicator = gameObject.AddComponent<ModeIndicator>();
            GameObject badge = Animated(Modes, AppTexts.DemoModeBadgeName, 130, 150, BadgeSize, BadgeSize, BadgeColour);
            indicator.modeAnimator = Modes;
            indicator.modeZeroView = ModeView(AppTexts.DemoModeZeroName, "0", badge);
            indicator.modeThreeView = ModeView(AppTexts.DemoModeThreeName, "3", badge);
            GameObject banner = Animated(Transition, AppTexts.DemoBannerName, 0, 140, 300, 50, BannerColour);
            OverlayUI.Label(Child(AppTexts.DemoBannerName, 0, 0, 300, 50, banner), 20).text = AppTexts.DemoBannerText;
            gallery.transitionAnimator = Transition;
        }

        // Puts the animator's object (inactive meanwhile) on the canvas at
        // (x, y) with the part its clips move under it, that size and
        // colour, and answers the part.
        GameObject Animated(Animator animator, string partName, float x, float y, float width, float height, Color colour)
        {
            GameObject holder = animator.gameObject;
            holder.SetActive(false);
            holder.transform.SetParent(transform, false);
            OverlayUI.Place(holder, x, y, width, height);
            GameObject part = Child(partName, 0, 0, width, height, holder);
            OverlayUI.Backing(part).color = colour;
            holder.SetActive(true);
            return part;
        }

        // A mode's view: its number on the badge, shown in that mode only.
        GameObject ModeView(string name, string number, GameObject badge)
        {
            GameObject view = Child(name, 0, 0, BadgeSize, BadgeSize, badge);
            OverlayUI.Label(view, 20).text = number;
            return view;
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
