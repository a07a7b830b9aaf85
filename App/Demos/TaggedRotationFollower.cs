using KyvexEngine;

namespace KyvexApp
{
    // Turns with one of two tagged objects found at Start: the second
    // (FollowedSecondTag) while it is active in the hierarchy, else the
    // first (FollowedFirstTag); with neither it keeps its rotation. Main
    // thread only.
    public class TaggedRotationFollower : MonoBehaviour
    {
        public Transform First;
        public Transform Second;

        void Start()
        {
            First = TransformOf(GameObject.FindGameObjectWithTag(AppTexts.FollowedFirstTag));
            Second = TransformOf(GameObject.FindGameObjectWithTag(AppTexts.FollowedSecondTag));
        }

        static Transform TransformOf(GameObject found) { return found != null ? found.transform : null; }

        void Update()
        {
            if (Second != null && Second.gameObject.activeInHierarchy)
                transform.rotation = Second.rotation;
            else if (First != null)
                transform.rotation = First.rotation;
        }
    }
}
