/*
 * Picks the window or its modal dialog, un-minimises and shows it, raises it, then asks for
 * activation. On X11 the request is a message to the window manager that carries the time of the
 * user's action. When that cannot be sent, or on another platform, Qt's own activation is used.
 */
#include "WindowActivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef ALBUMORA_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace {

#ifdef ALBUMORA_HAVE_XCB
// Waits for the server's reply; a failed request gives XCB_ATOM_NONE. The 0 lets the server create
// a missing name, so a valid atom does not prove that the window manager supports it.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Asks the window manager to activate the window, as an application acting on the user's
// action at userTime (the window manager's focus stealing prevention looks at that time).
bool ActivateOnX11(QWidget* target, std::uint64_t userTime) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !userTime)
        return false;
    QWindow* handle = target->windowHandle();
    if (!handle)
        return false;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t window = xcb_window_t(handle->winId());
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree)
        return false;
    const xcb_window_t root = tree->root;
    std::free(tree);
    const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
    if (active == XCB_ATOM_NONE)
        return false;

    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = active;
    event.data.data32[0] = 1; // the request comes from an application
    // X times are 32 bits wide, so only the low half is kept: 0x100000005 is sent as 5.
    event.data.data32[1] = uint32_t(userTime);
    QWindow* focus = QGuiApplication::focusWindow();
    event.data.data32[2] = focus ? uint32_t(focus->winId()) : uint32_t(XCB_WINDOW_NONE);
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // xcb buffers requests; without the flush the message could sit unsent.
    xcb_flush(c);
    return true;
}
#endif

void Restore(QWidget* w) {
    // Clears only the minimised bit, so a window that was also maximised comes back maximised.
    if (w->isMinimized())
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (!w->isVisible())
        w->show();
}

} // namespace

void BringWindowForward(QWidget* window, std::uint64_t userTime) {
    if (!window)
        return;
    QWidget* target = window;
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && modal != window && modal->isVisible() && modal->isEnabled())
        target = modal;
    Restore(window);
    if (target != window)
        Restore(target);
    target->raise();
#ifdef ALBUMORA_HAVE_XCB
    // True means the message was sent, not that the window manager obeyed it.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && ActivateOnX11(target, userTime))
        return;
#endif
    target->activateWindow();
}
