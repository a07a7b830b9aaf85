using KyvexEngine;

// Switches the sound in one frame, as a game does on a cue: the looping
// music stops, a one-shot marks the cue and the next music starts.
public class SoundSwitch : MonoBehaviour
{
    public AudioSource music;
    public AudioSource nextMusic;
    public AudioClip cue;
    public int cueFrame = 6;
    int frames;

    void Update()
    {
        if (++frames != cueFrame)
            return;
        music.Stop();
        GetComponent<AudioSource>().PlayOneShot(cue, 1f);
        nextMusic.Play();
    }
}
