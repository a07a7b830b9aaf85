#pragma once
// The UI event tables' stand-ins (see UIEventsStandIns.cpp). The classes
// are entered before the engine starts, the bindings once it runs.
void RegisterUIEventStandInClasses();
void RegisterUIEventStandInBindings();
