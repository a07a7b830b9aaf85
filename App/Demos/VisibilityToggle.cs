using KyvexEngine;

namespace KyvexApp
{
    // Button actions that hide this object or switch another on and off.
    public class VisibilityToggle : MonoBehaviour
    {
        public GameObject toggledObject;

        public void HideSelf() { gameObject.SetActive(false); }

        public void ToggleTarget() { toggledObject.SetActive(!toggledObject.activeSelf); }
    }
}
