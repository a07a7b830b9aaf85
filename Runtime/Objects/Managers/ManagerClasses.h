#pragma once
// Registration of the manager classes and NamedObject.
// RegisterManagerClasses enters their registration callbacks (part of
// RegisterAllClasses); RegisterManagerClassInfos registers them at once, for
// start-up code that must register them before anything else claims the IDs.

void RegisterManagerClasses();
void RegisterManagerClassInfos();
