#pragma once
// The network module: registers the network manager's class (149) with the
// engine's class registration and declares the module. The player installs
// it before engine start-up; the manager's peer stays closed.
void RegisterNetworkModule();
