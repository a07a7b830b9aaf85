#pragma once
// The UI event tables' stand-ins (see UIEventsStandIns.cpp), entered once
// the engine runs.
void RegisterUIEventStandInBindings();
