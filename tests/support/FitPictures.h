#pragma once
// Camera-sized pictures made by the tests, and what the browser engine shows of them: the size
// the picture is drawn at against the room the pane gives it, and whether a scroll bar shows.

#include "PageScript.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cmath>
#include <memory>

namespace fit {

using page_script::Js;

constexpr int kTimeout = 30000;
// The page's margins: 10 pixels each side.
constexpr int kMargins = 20;

struct Picture {
    QString path;  // the file
    QSize upright; // as a person sees it, after the camera's orientation tag
    QColor top;    // the colour of the stored picture's top half
};

// The JPEG bytes with an Exif block whose orientation tag is the given value (6: the camera
// was turned a quarter clockwise; the picture is to be shown turned so).
inline QByteArray WithOrientation(const QByteArray& jpeg, quint16 orientation) {
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);           // big-endian TIFF, first IFD at 8
    exif += QByteArray("\0\x01", 2);                        // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);      // Orientation, SHORT, one value
    exif += char(orientation >> 8);
    exif += char(orientation & 0xFF);
    exif += QByteArray("\0\0", 2);
    exif += QByteArray("\0\0\0\0", 4);                      // no next IFD
    QByteArray segment("\xFF\xE1", 2);
    const int length = exif.size() + 2;
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += exif;
    // After the start of image and the JFIF block, where cameras put theirs.
    int at = 2;
    if (jpeg.size() > 6 && quint8(jpeg[2]) == 0xFF && quint8(jpeg[3]) == 0xE0)
        at = 4 + ((quint8(jpeg[4]) << 8) | quint8(jpeg[5]));
    QByteArray out = jpeg;
    out.insert(at, segment);
    return out;
}

// A picture of the given stored size in the home folder's Pictures: its top half in top, its
// bottom half in bottom, with some texture so that a JPEG of a camera's size is of a camera's
// weight. With an orientation it is written as a camera turned on its side would write it.
inline Picture Make(const QString& name, QSize stored, QColor top, QColor bottom,
                    quint16 orientation = 0, bool noisy = false) {
    const QString folder = QDir::homePath() + "/Pictures";
    QDir().mkpath(folder);
    QImage image(stored, QImage::Format_RGB32);
    image.fill(top);
    {
        QPainter p(&image);
        p.fillRect(0, stored.height() / 2, stored.width(), stored.height() - stored.height() / 2,
                   bottom);
    }
    if (noisy) {
        quint32 seed = 12345;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int d = int(seed >> 27) - 16;
                const QRgb c = line[x];
                line[x] = qRgb(qBound(0, qRed(c) + d, 255), qBound(0, qGreen(c) - d, 255),
                               qBound(0, qBlue(c) + d, 255));
            }
        }
    }
    const QString path = folder + "/" + name;
    Picture made;
    const bool jpeg = name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, jpeg ? "JPG" : "PNG", jpeg ? 92 : -1))
            return made;
    }
    if (orientation != 0)
        bytes = WithOrientation(bytes, orientation);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return made;
    made.path = path;
    made.top = top;
    const bool turned = orientation >= 5 && orientation <= 8;
    made.upright = turned ? stored.transposed() : stored;
    return made;
}

// What the page shows of its picture.
struct Shown {
    QString title;
    QSize drawn;          // the picture's box on the page, -1 while it is not shown
    QSize room;           // the page's viewport
    bool scrolls = false; // a scroll bar shows
    bool ok() const { return drawn.width() > 0; }
};

inline Shown Measure(QWebEngineView* view) {
    const QVariantList v =
        Js(view, QStringLiteral(
                     "(function () { var p = window.Picture;"
                     " var shown = p && p.complete && p.naturalWidth > 0 &&"
                     "  document.body.style.display == 'block' && p.style.display == 'block';"
                     " var r = shown ? p.getBoundingClientRect() : null;"
                     " var e = document.scrollingElement || document.body;"
                     " if (!e) return [document.title, -1, -1, 0, 0, false];"
                     " return [document.title, r ? Math.round(r.width) : -1,"
                     "  r ? Math.round(r.height) : -1, window.innerWidth, window.innerHeight,"
                     "  e.scrollWidth > e.clientWidth || e.scrollHeight > e.clientHeight]; })()"))
            .toList();
    Shown s;
    if (v.size() != 6)
        return s;
    s.title = v[0].toString();
    s.drawn = QSize(v[1].toInt(), v[2].toInt());
    s.room = QSize(v[3].toInt(), v[4].toInt());
    s.scrolls = v[5].toBool();
    return s;
}

// The size a picture is to be drawn at in a viewport of this size: mode 0 shrinks a picture
// that does not fit and leaves a smaller one as it is, mode 1 fits it either way, mode 2 is
// its natural size.
inline QSize Expected(QSize upright, QSize room, int mode) {
    if (mode == 2)
        return upright;
    const double ratio = std::max(double(upright.width()) / (room.width() - kMargins),
                                  double(upright.height()) / (room.height() - kMargins));
    if (mode == 0 && ratio <= 1.0)
        return upright;
    return QSize(int(upright.width() / ratio), int(upright.height() / ratio));
}

inline bool Near(QSize a, QSize b) {
    return std::abs(a.width() - b.width()) <= 2 && std::abs(a.height() - b.height()) <= 2;
}

// Waits until the pane shows the page titled so with its picture drawn as its mode says, and
// no scroll bar in modes 0 and 1; empty when it does, else what it showed last.
inline QString WaitFitted(QWebEngineView* view, const QString& title, QSize upright, int mode) {
    Shown s;
    QSize want;
    const bool fitted = QTest::qWaitFor(
        [&] {
            s = Measure(view);
            if (s.title != title || !s.ok() || s.room.isEmpty())
                return false;
            want = Expected(upright, s.room, mode);
            return Near(s.drawn, want) && (mode == 2 || !s.scrolls);
        },
        kTimeout);
    if (fitted)
        return {};
    return QStringLiteral("'%1' drawn %2x%3 in %4x%5 (wanted %6x%7)%8")
        .arg(s.title)
        .arg(s.drawn.width())
        .arg(s.drawn.height())
        .arg(s.room.width())
        .arg(s.room.height())
        .arg(want.width())
        .arg(want.height())
        .arg(s.scrolls ? QStringLiteral(" with a scroll bar") : QString());
}

} // namespace fit
