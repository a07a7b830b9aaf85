#pragma once
// Script content for the GUI: a managed KyvexEngine.GUIContent is turned
// into the GUI's one scratch content record just before each native GUI
// call. The managed record holds its text, image and tooltip as its first
// three fields, in that order; the strings are copied and the image becomes
// the instance ID of a live texture (0 otherwise).
//
// Threading: main thread (the scratch record is the GUI's).
#include "Runtime/Foundation/Types/ScriptingTypes.h"

struct GUIContent;

// The scratch record filled from `managedContent`; a null content logs the
// warning "GUIContent is null. Use GUIContent.none." and gives no text,
// tooltip or image.
GUIContent& ContentFromScript(ScriptingObjectPtr managedContent);
