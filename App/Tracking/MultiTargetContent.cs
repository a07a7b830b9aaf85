using System.Collections.Generic;
using KyvexEngine;
using KyvexTracking;

namespace KyvexApp
{
    // One shared content object for several image targets: targets come in
    // pairs (anchors 2k and 2k+1, each a child of its target, belong to pair
    // k), and while any anchor is tracked the content of the pair of the
    // first tracked anchor (in index order) stands at the origin and glides
    // toward that anchor (followFactor of the way each update), the marker
    // sits exactly on it, and the audio of every pair with a tracked anchor
    // plays while the others stop. With nothing tracked the content goes,
    // the marker hides and every pair's audio pauses.
    //
    // The live content is known by the pair it was made for, so switching to
    // another pair always makes that pair's content (whatever the prefabs'
    // names). Fewer prefabs than pairs raise an index error for an uncovered
    // pair; an anchor whose parent has no trackable behaviour a null-reference
    // error in every update; a pair without an audio source has no audio.
    // Main thread only.
    public class MultiTargetContent : MonoBehaviour
    {
        public Transform[] anchors = new Transform[0];
        public GameObject[] contentPrefabs = new GameObject[0];
        public AudioSource[] pairAudio = new AudioSource[0];
        public float followFactor = 0.75f;
        public GameObject marker;

        public readonly List<int> trackedAnchors = new List<int>();
        public GameObject contentInstance;
        int m_InstancePair = -1;

        public int InstancePair { get { return contentInstance != null ? m_InstancePair : -1; } }

        void Update()
        {
            RefreshTrackedAnchors();
            RefreshContent();
            RefreshAudio();
        }

        void RefreshTrackedAnchors()
        {
            trackedAnchors.Clear();
            for (int i = 0; i < anchors.Length; i++)
            {
                TrackableBehaviour trackable = anchors[i].parent.GetComponent<TrackableBehaviour>();
                if (TrackableStatus.IsFound(trackable.CurrentStatus))
                    trackedAnchors.Add(i);
            }
        }

        void RefreshContent()
        {
            if (trackedAnchors.Count == 0)
            {
                if (contentInstance != null)
                    DestroyImmediate(contentInstance);
                contentInstance = null;
                marker.SetActive(false);
                return;
            }
            int pair = trackedAnchors[0] / 2;
            GameObject prefab = contentPrefabs[pair];
            if (contentInstance == null || m_InstancePair != pair)
            {
                if (contentInstance != null)
                    DestroyImmediate(contentInstance);
                contentInstance = (GameObject)Instantiate(prefab, Vector3.zero, Quaternion.identity);
                m_InstancePair = pair;
            }
            Transform anchor = anchors[trackedAnchors[0]];
            Transform content = contentInstance.transform;
            content.position = Vector3.Lerp(content.position, anchor.position, followFactor);
            content.rotation = Quaternion.Slerp(content.rotation, anchor.rotation, followFactor);
            marker.transform.position = anchor.position;
            marker.transform.rotation = anchor.rotation;
            marker.SetActive(true);
        }

        void RefreshAudio()
        {
            for (int pair = 0; pair < pairAudio.Length; pair++)
            {
                AudioSource source = pairAudio[pair];
                if (source == null)
                    continue;
                if (trackedAnchors.Count == 0)
                    source.Pause();
                else if (!trackedAnchors.Contains(2 * pair) && !trackedAnchors.Contains(2 * pair + 1))
                    source.Stop();
                else if (!source.isPlaying)
                    source.Play();
            }
        }
    }
}
