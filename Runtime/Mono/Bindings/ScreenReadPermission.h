#pragma once
// Whether scripts may read the screen back (Texture2D.ReadPixels). A script
// that took a picture from a download whose cross-domain check failed could
// otherwise draw it and read it back, so taking such a picture forbids
// reading the screen for the rest of the process.
//
// Threading: main thread only.
bool IsScreenReadAllowed();
void ForbidScreenRead();
