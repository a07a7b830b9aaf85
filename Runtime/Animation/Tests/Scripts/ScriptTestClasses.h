#pragma once
// The classes the script-hosted animation tests create (the object model,
// transforms, script components and script assets, the animation module),
// registered and the registry built once for the whole run, with the
// internal calls the test scripts use.
void RegisterScriptTestClassesOnce();
