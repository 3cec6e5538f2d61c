// Test helper: asks an X window to close the way a window manager does when the user clicks its
// close button, with a WM_DELETE_WINDOW client message. The test display runs no window manager.
//
//   velmora-e2e-close-window WINDOW-ID

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool supports_protocol(Display* display, Window window, Atom protocol)
{
    Atom* protocols = nullptr;
    int count = 0;
    // A window without the WM_PROTOCOLS property makes the call return zero, and then there is no
    // list to free.
    if (!XGetWMProtocols(display, window, &protocols, &count))
        return false;
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || protocols[i] == protocol;
    XFree(protocols);
    return found;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-e2e-close-window WINDOW-ID\n");
        return 2;
    }
    char* end = nullptr;
    // Base 0 takes decimal as well as 0x-prefixed hex: 0x1a00003 and 27262979 name the same
    // window.
    auto const window = static_cast<Window>(std::strtoul(argv[1], &end, 0));
    // No digits at all, trailing characters as in 12abc, and 0, which is None in X, are refused.
    if (end == argv[1] || *end != '\0' || window == 0) {
        std::fprintf(stderr, "velmora-e2e-close-window: not a window id: %s\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "velmora-e2e-close-window: cannot open the display\n");
        return 1;
    }
    Atom const wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom const wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (!supports_protocol(display, window, wm_delete_window)) {
        std::fprintf(stderr, "velmora-e2e-close-window: window %s does not take WM_DELETE_WINDOW\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = wm_protocols;
    // Format 32 goes with data.l, whose items are C longs even where a long has 64 bits.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(wm_delete_window);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &event);
    // XSendEvent just queues the request; XSync returns once the server has processed it.
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
