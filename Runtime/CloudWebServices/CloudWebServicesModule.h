#pragma once
// The cloud web-services module: registers the manager's class (301) with
// the engine's class registration and declares the module, whose
// initialisation enters the CloudService bindings (once the script runtime
// runs). The player installs it before engine start-up.
void RegisterCloudWebServicesModule();
