#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/RuntimeValue.h"

namespace kite {
namespace host {

class RuntimeMethod;

// An instance of a class of the class runtime. It answers the selectors its class gave
// it; a caller asks respondsToSelector first and skips objects that do not implement one.
class RuntimeObject {
public:
    using Parameters = std::vector<RuntimeValue>;

    explicit RuntimeObject(std::string className);
    virtual ~RuntimeObject();
    RuntimeObject(const RuntimeObject&) = delete;
    RuntimeObject& operator=(const RuntimeObject&) = delete;

    const std::string& getClassName() const { return _className; }
    // "<ClassName: 0x...>", as the runtime's default description.
    virtual std::string description() const;
    virtual bool isDictionary() const { return false; }

    bool respondsToSelector(const std::string& selector) const;
    // Nil when the object does not respond to the selector.
    RuntimeValue performSelector(const std::string& selector, const Parameters& parameters = {});

protected:
    // A member function as the method of a selector: addMethod("foo:", &MyClass::foo).
    template <typename C, typename R, typename... A>
    void addMethod(const std::string& selector, R (C::*method)(A...)) {
        C* self = static_cast<C*>(this);
        addMethod(selector, std::function<R(A...)>([self, method](A... arguments) {
                      return (self->*method)(std::forward<A>(arguments)...);
                  }));
    }
    template <typename R, typename... A>
    void addMethod(const std::string& selector, std::function<R(A...)> function);

private:
    void storeMethod(const std::string& selector, RuntimeMethod method);

    std::string _className;
    std::map<std::string, std::shared_ptr<RuntimeMethod>> _methods;
};

}  // namespace host
}  // namespace kite

#include "host/runtime/RuntimeMethod.h"

namespace kite {
namespace host {

template <typename R, typename... A>
void RuntimeObject::addMethod(const std::string& selector, std::function<R(A...)> function) {
    storeMethod(selector, RuntimeMethod::fromFunction(std::move(function)));
}

}  // namespace host
}  // namespace kite
