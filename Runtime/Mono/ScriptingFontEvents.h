#pragma once
// Connects fonts to the scripting layer: when a font's texture was rebuilt,
// the managed Font's static "InvokeTextureRebuilt_Internal" runs with the
// font's managed object (made when the font has none yet), so scripts hear of
// it. Nothing runs when no loaded assembly declares the method or the font
// has no managed class; an exception the method throws is logged by the call
// and goes no further.
//
// Threading: install on the main thread; fonts rebuild on the main thread,
// which the runtime has attached.

// Fills the fonts' texture-rebuilt hook. Called when the runtime starts.
void InstallFontScriptingHooks();
// Empties it again. Called when the runtime shuts down.
void RemoveFontScriptingHooks();
