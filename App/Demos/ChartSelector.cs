using KyvexEngine;

namespace KyvexApp
{
    // What picks a bar chart's record: whether it is active, its current
    // item and that item's position as a fraction from 0 to 1. The scene's
    // scrolling component keeps these up to date.
    public class ChartSelector : MonoBehaviour
    {
        public bool Active;
        public Object CurrentItem;
        public float Fraction;
    }
}
