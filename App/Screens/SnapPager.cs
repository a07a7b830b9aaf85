using System.Globalization;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Snaps a paged scroll view: after a drag is released (Release, wired
    // to the view's end-drag event; StopSnapping to its begin-drag) the
    // scroll position moves smoothly to the nearest page, the page label
    // shows "<prefix> <page>/<count>" and the page sound plays; reaching the
    // last page switches the scroll view off and hides HideOnLast.
    // Pages sit at normalised positions i / (PageCount - 1); one page (or
    // none) sits at 0, so the positions are never NaN. The last page is found
    // by its index, not by float arithmetic. SetPageCount recomputes the
    // positions, so the tutorial that sets the count and this pager agree
    // whichever starts first. Main thread only.
    public class SnapPager : MonoBehaviour
    {
        public float[] Positions;
        public int PageCount = 1;
        public float Step;
        public ScrollRect ScrollView;
        public bool Snapping;
        public float TargetX;
        public bool SnapHorizontal = true;
        public bool SnappingY;
        public float TargetY;
        public bool SnapVertical = true;
        public Text PageLabel;
        public string PageLabelPrefix = "";
        public AudioClip PageSound;
        public GameObject HideOnLast;

        // The page TargetX stands for (0-based).
        public int TargetPage { get; private set; }

        void Start()
        {
            ScrollView = GetComponent<ScrollRect>();
            ScrollView.inertia = false;
            SetPageCount(PageCount);
        }

        // The page count and the positions of its pages. A count below one
        // keeps a positions array set in the scene, its first page moved to
        // the start (0), else gives one page at 0.
        public void SetPageCount(int count)
        {
            PageCount = count;
            if (count < 1)
            {
                if (Positions == null || Positions.Length == 0)
                    Positions = new float[1];
                Positions[0] = 0;
                Step = 0;
                return;
            }
            Positions = new float[count];
            Step = count > 1 ? 1.0f / (count - 1) : 0;
            for (int i = 0; i < count; i++)
                Positions[i] = i * Step;
            if (count > 1)
                Positions[count - 1] = 1;  // exactly the end, whatever the step's rounding
        }

        void Update()
        {
            if (ScrollView == null)
                return;
            float elasticity = ScrollView.elasticity;
            if (Snapping)
            {
                float x = Mathf.Lerp(ScrollView.horizontalNormalizedPosition, TargetX, elasticity * 100 * Time.deltaTime);
                ScrollView.horizontalNormalizedPosition = x;
                if (Mathf.Approximately(x, TargetX) || Mathf.Abs(TargetX - x) <= 0.0001f)
                    Arrive();
            }
            if (SnappingY)
            {
                float y = Mathf.Lerp(ScrollView.verticalNormalizedPosition, TargetY, elasticity * 10 * Time.deltaTime);
                ScrollView.verticalNormalizedPosition = y;
                if (Mathf.Approximately(y, TargetY))
                    SnappingY = false;
            }
        }

        void Arrive()
        {
            ScrollView.horizontalNormalizedPosition = TargetX;
            Snapping = false;
            if (TargetPage != Positions.Length - 1 || Positions.Length < 2)
                return;
            ScrollView.enabled = false;
            if (HideOnLast != null)
                HideOnLast.SetActive(false);
            DebugConsole.Log(AppTexts.LogLastPage);
        }

        public void StopSnapping()
        {
            Snapping = false;
            SnappingY = false;
        }

        public void Release()
        {
            if (ScrollView.horizontal && SnapHorizontal)
            {
                TargetPage = Nearest(Positions, ScrollView.horizontalNormalizedPosition);
                TargetX = Positions[TargetPage];
                Snapping = true;
                if (PageLabel != null)
                    PageLabel.text = PageText(PageLabelPrefix, TargetPage + 1, Positions.Length);
                if (PageSound != null)
                    OneShotSound.Play(PageSound);
            }
            if (ScrollView.vertical && SnapVertical)
            {
                TargetY = Positions[Nearest(Positions, ScrollView.verticalNormalizedPosition)];
                SnappingY = true;
            }
        }

        public static string PageText(string prefix, int page, int count)
        {
            return prefix + AppTexts.PageLabelSpace + page.ToString(CultureInfo.InvariantCulture) +
                   AppTexts.PageLabelSeparator + count.ToString(CultureInfo.InvariantCulture);
        }

        // The index of the position nearest to the value; ties keep the lower index, no positions give 0.
        public static int Nearest(float[] positions, float value)
        {
            int best = 0;
            float distance = float.PositiveInfinity;
            for (int i = 0; positions != null && i < positions.Length; i++)
                if (Mathf.Abs(positions[i] - value) < distance)
                {
                    distance = Mathf.Abs(positions[i] - value);
                    best = i;
                }
            return best;
        }
    }
}
