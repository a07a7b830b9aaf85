using KyvexEngine;

namespace KyvexApp
{
    // A sound played once on a game object of its own that survives scene
    // loads (a click or a scan is heard to its end though the scene
    // changes), which goes as soon as its source has stopped. A null clip
    // plays nothing and the object goes in the next frame. Main thread only.
    public class OneShotSound : MonoBehaviour
    {
        public AudioClip Clip;
        public AudioSource Source;
        public bool Started;

        public static OneShotSound Play(AudioClip clip)
        {
            OneShotSound sound = new GameObject().AddComponent<OneShotSound>();
            sound.Clip = clip;
            return sound;
        }

        void Start()
        {
            DontDestroyOnLoad(gameObject);
            Source = gameObject.AddComponent<AudioSource>();
            Source.clip = Clip;
            Source.Play();
            Started = true;
        }

        void Update()
        {
            if (Started && !Source.isPlaying)
                DestroyImmediate(gameObject);
        }
    }
}
