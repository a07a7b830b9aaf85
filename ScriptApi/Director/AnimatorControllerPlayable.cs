namespace KyvexEngine.Experimental.Director
{
    // The playable that runs an animator controller, as the state machine
    // behaviours that take it as their last parameter receive it.
    public class AnimatorControllerPlayable : Playable
    {
    }
}
