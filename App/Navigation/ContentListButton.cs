using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // A button back to the content list: it destroys the opened content's
    // root object (named OpenedContentObjectName) at once when there is one,
    // then runs the navigator's content-list transition; without a
    // navigator the click fails with a null-reference error. One handler
    // serves every instance. Main thread only.
    public class ContentListButton : MonoBehaviour
    {
        public static readonly EngineAction Clicked = Click;

        void Start() { GetComponent<Button>().onClick.AddListener(Clicked); }

        static void Click()
        {
            GameObject opened = GameObject.Find(AppTexts.OpenedContentObjectName);
            if (opened != null)
                DestroyImmediate(opened);
            NavigatorCheck.Require();
            SceneNavigator.GoContentList();
        }
    }
}
