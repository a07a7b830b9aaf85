#pragma once
// The ads-settings and analytics-settings modules: each registers its
// manager's class (292, 303) with the engine's class registration and
// declares its module. The ads module answers the device layer's question
// whether the ads settings are enabled; the analytics module's
// initialisation enters the analytics settings' bindings (once the script
// runtime runs). The player installs both before engine start-up.
void RegisterServiceSettingsModules();

// The class registrations alone (tests).
void RegisterServiceSettingsClasses();
