#include "scripting/Engine.h"

void tick(v8::Isolate* isolate) {}
