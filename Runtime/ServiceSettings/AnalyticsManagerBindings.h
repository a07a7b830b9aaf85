#pragma once
// The bindings of KyvexEngine.Analytics.KyvexAnalyticsManager's seven
// static properties: the analytics settings of slot 20 (the defaults when
// none are loaded), the advertising identifier and tracking choice only
// while the ads settings exist and are enabled ("" and false otherwise,
// whatever the platform says), and the device's vendor identifier ("" when
// it gives none).
// Threading: main thread.

// Registers the seven; the runtime must have started.
void RegisterAnalyticsManagerBindings();
