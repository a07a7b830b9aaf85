using KyvexEngine;

namespace KyvexApp
{
    // A diagnostic button drawn by the immediate-mode GUI in every GUI pass,
    // 200 x 200 GUI pixels at (100, 100); a click does nothing. Main thread only.
    public class DebugButton : MonoBehaviour
    {
        static readonly Rect Place = new Rect(100, 100, 200, 200);

        void OnGUI()
        {
            GUI.ButtonControl(Place, AppTexts.DebugButtonCaption);
        }
    }
}
