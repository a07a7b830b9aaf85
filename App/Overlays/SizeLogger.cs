using System.Globalization;
using KyvexEngine;

namespace KyvexApp
{
    // Diagnostic: logs the height of its rect transform when it starts.
    public class SizeLogger : MonoBehaviour
    {
        void Start()
        {
            float height = ((RectTransform)transform).rect.height;
            DebugConsole.Log(AppTexts.LogSize + height.ToString(CultureInfo.InvariantCulture));
        }
    }
}
