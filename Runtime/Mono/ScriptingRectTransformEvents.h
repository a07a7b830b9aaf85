#pragma once
// Connects RectTransforms to the scripting layer: when a RectTransform asks
// for its driven properties to be applied again (after loading, cloning or
// losing a component), the managed RectTransform's static
// "SendReapplyDrivenProperties" runs with its managed object (made when it
// has none yet), so layout scripts rewrite the values they drive. Nothing
// runs when no loaded assembly declares the method; an exception the method
// throws is logged and goes no further.
//
// Threading: install on the main thread; RectTransforms live on the main
// thread, which the runtime has attached.

// Fills the RectTransforms' reapply hook. Called when the runtime starts.
void InstallRectTransformScriptingHooks();
// Empties it again. Called when the runtime shuts down.
void RemoveRectTransformScriptingHooks();
