#pragma once
// The internal calls of KyvexEngine.Animator: Play, the controller getter,
// the name hash and the triggers by name. Registered once on the main
// thread while the scripting runtime runs (the animation module's start-up).
void RegisterAnimatorBindings();
