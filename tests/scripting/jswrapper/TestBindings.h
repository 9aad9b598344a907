#pragma once

#include <string>
#include <vector>

#include "foundation/Ref.h"

namespace se {
class Class;
class Object;
}  // namespace se

// Native classes bound for the tests:
//   Sprite (plain C++; script creates it with `new Sprite(w, h)`): property width, methods
//     area() and nameOfThis(), static function count(); deleted by its finalizer only when
//     script constructed it.
//   Node (a kite::Ref): released by its finalizer; NodeChild derives from it.
namespace testbindings {

struct Sprite {
    Sprite(double w, double h) : width(w), height(h) { ++alive; }
    virtual ~Sprite() { --alive; }
    double width;
    double height;
    static int alive;
};

class Node : public kite::Ref {
public:
    Node() { ++alive; }
    ~Node() override { --alive; }
    int tag = 0;
    static int alive;
};

class NodeChild : public Node {};

extern se::Class* spriteClass;
extern se::Class* nodeClass;
extern std::vector<std::string> events;

// Registers Sprite and Node on the global object, and the class registry entries.
void registerTestClasses(se::Object* global);

}  // namespace testbindings
