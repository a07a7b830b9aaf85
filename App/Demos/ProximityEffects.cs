using System.Collections;
using KyvexEngine;

namespace KyvexApp
{
    // Effects of an object set on a page: gravity along the object's down
    // direction, its first particle system and audio source (among itself
    // and its descendants) started after a delay, and far renderers shown
    // only while the object is further than showDistance from its anchor
    // (the secondary one while it is active, else the primary), checked
    // while the reference renderer is enabled. Empty fields raise
    // null-reference errors where used. Main thread only.
    public class ProximityEffects : MonoBehaviour
    {
        public Renderer[] farRenderers = new Renderer[0];
        public float showDistance = 10;   // world units
        public float effectDelay = 2;     // seconds after Start
        public Renderer referenceRenderer;
        public Transform primaryAnchor;
        public Transform secondaryAnchor;

        void Start()
        {
            StartCoroutine(StartEffects());
            Physics.gravity = -transform.up * 9.81f;
        }

        IEnumerator StartEffects()
        {
            yield return new WaitForSeconds(effectDelay);
            GetComponentInChildren<ParticleSystem>().Play();
            GetComponentInChildren<AudioSource>().Play();
        }

        public void StopEffects()
        {
            StopAllCoroutines();
            GetComponentInChildren<ParticleSystem>().Stop();
            GetComponentInChildren<AudioSource>().Stop();
        }

        void Update()
        {
            if (referenceRenderer == null || !referenceRenderer.enabled)
                return;
            Transform anchor = secondaryAnchor != null && secondaryAnchor.gameObject.activeInHierarchy ? secondaryAnchor : primaryAnchor;
            bool far = Vector3.Distance(transform.position, anchor.position) > showDistance;
            foreach (Renderer shown in farRenderers)
                shown.enabled = far;
        }
    }
}
