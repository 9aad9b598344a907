// The Xlib functions the runtime calls, each handing the call to the library's own, which
// is loaded when a window is first opened instead of linked: a headless start never needed
// it, and it cost every start its mapping, lookups and constructors. Without the library no
// display opens (null), as when there is no X server; the rest return zero or null.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "foundation/ForwardedFunctions.h"
#include "foundation/SystemLibrary.h"

namespace {

KITE_SYSTEM_LIBRARY(xlibLibrary, "libX11.so.6", "no window can be opened")

}  // namespace

extern "C" {

#define KITE_XLIB_FORWARD(result, name, parameters, arguments) \
    KITE_FORWARD(xlibLibrary, result, name, 0, parameters, arguments)
#define KITE_XLIB_ON_DISPLAY(name) KITE_XLIB_FORWARD(int, name, (Display * display), (display))
#define KITE_XLIB_ON_WINDOW(name, Resource) \
    KITE_XLIB_FORWARD(int, name, (Display * display, Resource resource), (display, resource))

KITE_FORWARD(xlibLibrary, Display*, XOpenDisplay, nullptr, (const char* name), (name))
KITE_XLIB_ON_DISPLAY(XFlush)
KITE_XLIB_ON_DISPLAY(XPending)
KITE_XLIB_ON_WINDOW(XMapWindow, Window)
KITE_XLIB_ON_WINDOW(XDestroyWindow, Window)
KITE_XLIB_ON_WINDOW(XFreeColormap, Colormap)
KITE_XLIB_FORWARD(int, XFree, (void* data), (data))
KITE_XLIB_FORWARD(int, XNextEvent, (Display * display, XEvent* event), (display, event))
KITE_XLIB_FORWARD(int, XStoreName, (Display * display, Window window, const char* name), (display, window, name))
KITE_XLIB_FORWARD(Atom, XInternAtom, (Display * display, const char* name, Bool onlyIfExists),
                  (display, name, onlyIfExists))
KITE_XLIB_FORWARD(Status, XSetWMProtocols, (Display * display, Window window, Atom* protocols, int count),
                  (display, window, protocols, count))
KITE_XLIB_FORWARD(Colormap, XCreateColormap, (Display * display, Window window, Visual* visual, int alloc),
                  (display, window, visual, alloc))
KITE_FORWARD(xlibLibrary, XVisualInfo*, XGetVisualInfo, nullptr,
             (Display * display, long mask, XVisualInfo* visualTemplate, int* count),
             (display, mask, visualTemplate, count))
KITE_XLIB_FORWARD(Window, XCreateWindow,
                  (Display * display, Window parent, int x, int y, unsigned int width, unsigned int height,
                   unsigned int borderWidth, int depth, unsigned int windowClass, Visual* visual,
                   unsigned long valueMask, XSetWindowAttributes* attributes),
                  (display, parent, x, y, width, height, borderWidth, depth, windowClass, visual, valueMask,
                   attributes))

}  // extern "C"
