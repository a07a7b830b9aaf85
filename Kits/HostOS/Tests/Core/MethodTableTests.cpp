/*
 * Checks how a method table resolves a selector along declared superclass links, and how view
 * controllers send rotation callbacks through it. The first test works on a table of its own,
 * where a lookup gives a callable or null. The second registers a class in the shared table and
 * does not remove it, so that class name has to stay unique to the test.
 */
#include <gtest/gtest.h>

#include "Kits/HostOS/Core/MethodTable.h"
#include "Kits/HostOS/Views/ViewController.h"

namespace hostos {
namespace {

using Greeting = int(int);

TEST(MethodTable, LookupWalksUpTheClassChain) {
  MethodTable table;
  table.declareClass("Root", "");
  table.declareClass("Middle", "Root");
  table.declareClass("Leaf", "Middle");
  EXPECT_TRUE(table.addMethod("Root", "greet", makeMethod<Greeting>([](int x) { return x + 1; })));
  // Leaf and Middle have no such method yet, so the lookup climbs two links to Root: 1 + 1 = 2.
  EXPECT_EQ(table.implementation<Greeting>("Leaf", "greet")(1), 2);

  // The class's own method wins; adding twice fails; replacing keeps the encoding.
  EXPECT_TRUE(table.addMethod("Middle", "greet", makeMethod<Greeting>([](int x) { return x + 10; })));
  // The refused function would answer 0; the 11 on the next line shows that the first one stayed.
  EXPECT_FALSE(table.addMethod("Middle", "greet", makeMethod<Greeting>([](int x) { return 0; })));
  EXPECT_EQ(table.implementation<Greeting>("Leaf", "greet")(1), 11);
  EXPECT_EQ(table.implementation<Greeting>("Root", "greet")(1), 2);
  // The cast turns a lambda without captures into the plain function pointer that is passed here.
  EXPECT_TRUE(table.replaceImplementation("Middle", "greet", static_cast<Greeting*>([](int x) { return x + 100; })));
  EXPECT_EQ(table.implementation<Greeting>("Leaf", "greet")(1), 101);
  // Replacing works on a class's own method only. Leaf merely inherits this one, so the call is
  // refused although a lookup from Leaf succeeds.
  EXPECT_FALSE(table.replaceImplementation("Leaf", "greet", static_cast<Greeting*>([](int x) { return x; })));

  // Another signature, an unknown selector or class, or a cycle find nothing.
  EXPECT_EQ((table.implementation<int(long)>("Leaf", "greet")), nullptr);
  EXPECT_EQ(table.implementation<Greeting>("Leaf", "wave"), nullptr);
  EXPECT_EQ(table.implementation<Greeting>("Unknown", "greet"), nullptr);
  // LoopA names a parent that is declared only on the next line. The lookup must notice the circle
  // and stop instead of climbing forever.
  table.declareClass("LoopA", "LoopB");
  table.declareClass("LoopB", "LoopA");
  EXPECT_EQ(table.implementation<Greeting>("LoopA", "greet"), nullptr);
}

class CountingController : public ViewController {
 public:
  using ViewController::ViewController;
  void didRotateFromInterfaceOrientation(InterfaceOrientation) override { ++ownRotations; }
  int ownRotations = 0;
};

// At namespace scope, so that the handler below can count without capturing anything.
int replacedRotations = 0;

TEST(MethodTable, ViewControllersReceiveRotationsThroughTheirClass) {
  CountingController plain;
  plain.sendDidRotate(InterfaceOrientation::Portrait);
  EXPECT_EQ(plain.ownRotations, 1);

  MethodTable::shared().declareClass("CountingWithOwnHandler", kViewControllerClassName);
  MethodTable::shared().addMethod("CountingWithOwnHandler", kDidRotateSelector,
                                  makeMethod<DidRotateImplementation>(
                                      [](ViewController&, InterfaceOrientation) { ++replacedRotations; }));
  CountingController replaced("CountingWithOwnHandler");
  replaced.sendDidRotate(InterfaceOrientation::Portrait);
  // The method found in the table takes the place of the C++ override, which is not called as
  // well.
  EXPECT_EQ(replaced.ownRotations, 0);
  EXPECT_EQ(replacedRotations, 1);
}

}  // namespace
}  // namespace hostos
