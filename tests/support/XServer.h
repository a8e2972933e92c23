#pragma once
// The X server as another client sees it, for journeys that watch what the program does with
// the pointer: its shape, whether the program holds it, and what the screen shows. Needs Xlib
// with the XFixes extension (link X11::X11 and X11::Xfixes); include it after every Qt header.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// Xlib last: its macros would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#undef Bool
#undef Status
#undef None
#undef Unsorted
#undef CursorShape
#undef Expose
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef Success

namespace e2e {

// The X server as another client sees it.
class XServer {
public:
    XServer() : display_(XOpenDisplay(nullptr)) {}
    ~XServer() {
        if (display_)
            XCloseDisplay(display_);
    }
    bool IsOpen() const { return display_ != nullptr; }

    struct Cursor {
        QSize size;
        QPoint hotSpot;
        QImage image;
        bool operator==(const Cursor& o) const {
            return size == o.size && hotSpot == o.hotSpot && image == o.image;
        }
    };
    // The pointer's shape as the server shows it now.
    Cursor CurrentCursor() const {
        Cursor c;
        XFixesCursorImage* shown = XFixesGetCursorImage(display_);
        if (!shown)
            return c;
        c.size = QSize(shown->width, shown->height);
        c.hotSpot = QPoint(shown->xhot, shown->yhot);
        c.image = QImage(c.size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < shown->height; ++y)
            for (int x = 0; x < shown->width; ++x)
                c.image.setPixel(x, y, quint32(shown->pixels[y * shown->width + x]));
        XFree(shown);
        return c;
    }
    // True when another client holds the pointer: this one cannot take it.
    bool PointerIsHeld() const {
        const int result =
            XGrabPointer(display_, DefaultRootWindow(display_), False, ButtonPressMask,
                         GrabModeAsync, GrabModeAsync, 0L, 0L, CurrentTime);
        if (result == GrabSuccess)
            XUngrabPointer(display_, CurrentTime);
        XSync(display_, False);
        return result == AlreadyGrabbed;
    }
    // What the screen shows in a rectangle.
    QImage Grab(const QRect& r) const {
        XImage* shot = XGetImage(display_, DefaultRootWindow(display_), r.x(), r.y(),
                                 unsigned(r.width()), unsigned(r.height()), AllPlanes, ZPixmap);
        QImage out(r.size(), QImage::Format_RGB32);
        if (!shot)
            return out;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                out.setPixel(x, y, quint32(XGetPixel(shot, x, y)) | 0xFF000000u);
        XDestroyImage(shot);
        return out;
    }

    // What the whole screen shows.
    QImage Screen() const {
        XWindowAttributes root;
        if (!XGetWindowAttributes(display_, DefaultRootWindow(display_), &root))
            return {};
        return Grab(QRect(0, 0, root.width, root.height));
    }

private:
    Display* display_;
};

} // namespace e2e
