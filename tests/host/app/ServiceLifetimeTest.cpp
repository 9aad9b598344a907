// The host's services outlive the application's objects: an object that static destructors
// (or std::exit) let go of at the end of the run, made before a service was first used,
// still uses that service from its destructor, as the SDK's views cancel their timers,
// drop their observers and leave the window lists.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/Value.h"
#include "host/app/HostTimers.h"
#include "host/app/NotificationCenter.h"
#include "host/device/UserDefaults.h"
#include "host/ui/Keyboard.h"
#include "host/ui/Window.h"

namespace kite {
namespace host {
namespace {

// Runs its action when static destructors reach it.
struct ObjectTornDownAtExit {
    std::function<void()> action;
    ~ObjectTornDownAtExit() {
        if (action) action();
    }
};

struct ServiceCase {
    const char* name;
    // Uses the service for the first time, leaving something in it; answers what the
    // object does with the service when it is torn down.
    std::function<std::function<void()>()> firstUse;
};

std::ostream& operator<<(std::ostream& os, const ServiceCase& c) { return os << c.name; }

class ServiceLifetimeTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(ServiceLifetimeTest, AnObjectTornDownAtExitStillUsesTheService) {
    // A fresh process, so that the service is made after the object, as in a run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static ObjectTornDownAtExit object;
            object.action = GetParam().firstUse();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Services, ServiceLifetimeTest, ::testing::Values(
    ServiceCase{"timers", [] {
        HostTimers::getMain().schedule(60.0, [] {});
        const HostTimers::TimerId countdown = HostTimers::getMain().schedule(1.0, [] {}, 1.0);
        return std::function<void()>([countdown] { HostTimers::getMain().cancel(countdown); });
    }},
    ServiceCase{"notification center", [] {
        NotificationCenter::getDefault().addObserver("other", [] {});
        const auto token = NotificationCenter::getDefault().addObserver("shown", [] {});
        return std::function<void()>([token] { NotificationCenter::getDefault().removeObserver(token); });
    }},
    ServiceCase{"keyboard", [] {
        Keyboard::getShared().show();
        return std::function<void()>([] { Keyboard::getShared().hide(); });
    }},
    ServiceCase{"settings", [] {
        UserDefaults::getStandard().setValue("first", Value(1));
        return std::function<void()>([] { UserDefaults::getStandard().setValue("last", Value(2)); });
    }},
    ServiceCase{"window lists", [] {
        auto window = std::make_shared<Window>(Rect{{0, 0}, {10, 10}});
        window->makeKeyAndVisible();
        return std::function<void()>([window]() mutable { window.reset(); });
    }}));

}  // namespace
}  // namespace host
}  // namespace kite
