/*
 * Keeps three separate lists, filled in order by the add methods and read by place. A place past
 * the end of a list yields 0, 0.0 or an empty string instead of an error, so a caller that must
 * tell a stored zero from a missing value has to look at the whole list.
 */
#pragma once

#include <string>
#include <vector>

#include "dragonbones/runtime/core/BaseObject.h"

namespace dragonBones {

// Custom values an exporter attached to a bone, slot, armature or action.
class UserData : public BaseObject {
    DRAGONBONES_POOLED_CLASS(UserData)

public:
    UserData() = default;
    ~UserData() override { clearObject(); }

    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> strings;

    void addInt(int value) { ints.push_back(value); }
    void addFloat(float value) { floats.push_back(value); }
    void addString(const std::string& value) { strings.push_back(value); }
    int getInt(unsigned int index) const { return index < ints.size() ? ints[index] : 0; }
    float getFloat(unsigned int index) const { return index < floats.size() ? floats[index] : 0.0f; }
    std::string getString(unsigned int index) const { return index < strings.size() ? strings[index] : std::string(); }
    const std::vector<int>& getInts() const { return ints; }
    const std::vector<float>& getFloats() const { return floats; }
    const std::vector<std::string>& getStrings() const { return strings; }

protected:
    // The lists are emptied so that a pooled object starts without old values.
    void clearObject() override {
        ints.clear();
        floats.clear();
        strings.clear();
    }
};

}  // namespace dragonBones
