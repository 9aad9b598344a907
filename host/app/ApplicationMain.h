#pragma once

namespace kite {
namespace host {

// The platform's application main: makes the delegate from the class runtime by name,
// launches the shared application with it and turns the main run loop until the
// application terminates. The principal class is always the shared application here
// (the name is accepted for its shape). Answers 0, or 1 when the delegate class is
// unknown or its objects are not application delegates.
int applicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);

}  // namespace host
}  // namespace kite
