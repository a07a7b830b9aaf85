using System.Collections;
using KyvexEngine;

namespace KyvexApp
{
    // Effects of an object set on a page: gravity along the object's down
    // direction, its first particle system and audio source (among itself
    // and its descendants) started after a delay, and far renderers shown
    // only while the object is further than ShowDistance from its anchor
    // (the secondary one while it is active, else the primary), checked
    // while the reference renderer is enabled. Empty fields raise
    // null-reference errors where used. Main thread only.
    public class ProximityEffects : MonoBehaviour
    {
        public Renderer[] FarRenderers = new Renderer[0];
        public float ShowDistance = 10;   // world units
        public float EffectDelay = 2;     // seconds after Start
        public Renderer ReferenceRenderer;
        public Transform PrimaryAnchor;
        public Transform SecondaryAnchor;

        void Start()
        {
            StartCoroutine(StartEffects());
            Physics.gravity = -transform.up * 9.81f;
        }

        IEnumerator StartEffects()
        {
            yield return new WaitForSeconds(EffectDelay);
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
            if (ReferenceRenderer == null || !ReferenceRenderer.enabled)
                return;
            Transform anchor = SecondaryAnchor != null && SecondaryAnchor.gameObject.activeInHierarchy ? SecondaryAnchor : PrimaryAnchor;
            bool far = Vector3.Distance(transform.position, anchor.position) > ShowDistance;
            foreach (Renderer shown in FarRenderers)
                shown.enabled = far;
        }
    }
}
