using KyvexEngine;

namespace KyvexApp
{
    // The action a scene wires to a button's click to hide the app
    // controller's message popup. Main thread only.
    public class ClosePopupAction : MonoBehaviour
    {
        public static readonly EngineAction Close = () => AppController.Instance.Popup.Hide();
    }
}
