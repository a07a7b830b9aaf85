/*
 * Answers the run-time lookup of the controller class from one shared hardware record, which is
 * read again on each call, so changes to it show at once.
 */
#include "Kits/HostOS/Device/GameController.h"

namespace hostos {

namespace {
const char* const kFrameworkPath = "/System/Library/Frameworks/GameController.framework";
}

GameControllerHardware& gameControllerHardware() {
  static GameControllerHardware hardware;
  return hardware;
}

// Returns a snapshot of plain pointers; the `connected` list holds the shared ownership, so a
// pointer may dangle once its controller is taken out.
std::vector<GameController*> GameControllerClass::controllers() const {
  std::vector<GameController*> list;
  for (const auto& controller : gameControllerHardware().connected) list.push_back(controller.get());
  return list;
}

GameControllerClass* loadGameControllerClass(const std::string& path, const std::string& name) {
  static GameControllerClass controllerClass;
  if (!gameControllerHardware().frameworkInstalled || path != kFrameworkPath || name != "GCController")
    return nullptr;
  return &controllerClass;
}

}  // namespace hostos
