#pragma once
// The platform's engine-side services as a module of the player: engine
// start-up makes its screen manager the engine's (the start-up step that
// creates the screen manager) and clean-up destroys it; the frame loop asks
// it for the screen's size and refresh rate and tells it whether the cursor
// is inside, and drains the host's event flags. Player shutdown shuts its
// touch and sensor input down. Graphics start-up sends the hardware survey
// and shutdown releases it; downloads are made as iPhoneWWW. The host
// registers it before InitializeEngine.
// Threading: main thread.

void RegisterPlatformEngineModule();
