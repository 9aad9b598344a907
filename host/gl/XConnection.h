#pragma once

struct _XDisplay;

namespace kite {

// The process's one connection to the X server (one per DISPLAY it has been asked for). A fresh Xvfb resets when its last client
// leaves and refuses the next connection for a moment, so opening and closing
// connections to ask whether a display is there can take the window away from the
// connection that comes next. The connection is opened once, retried briefly while the
// server refuses it, and kept for the life of the process.
class XConnection {
public:
    // Null when DISPLAY is unset or no server answered.
    static _XDisplay* get();

private:
    static _XDisplay* open(const char* name);
};

}  // namespace kite
