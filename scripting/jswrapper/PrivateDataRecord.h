#pragma once

namespace se {

class Object;

// Native pointer of an engine object without internal fields, kept in a hidden carrier
// object of class "__PrivateData". Allocated with malloc, freed exactly once.
struct PrivateDataRecord {
    void* data;
    Object* seObj;
};

}  // namespace se
