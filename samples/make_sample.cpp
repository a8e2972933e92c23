// Makes the sample album: paints a dozen pictures into <out>/Pictures and writes
// "<out>/Sample Album.abm", whose picture locations are in the program-folder form
// (..\samples\Pictures\name.jpg), so the album works wherever the program folder lies.
//
// Usage: albumora_make_sample OUTPUT_FOLDER

#include "Archive.h"
#include "OutlineFile.h"
#include "OutlineTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A small fixed generator, so every build paints the same pictures.
class Dice {
public:
    // The product wraps modulo 2^32, which is well defined for unsigned numbers. Neighbouring
    // seeds such as 7 and 8 thus start far apart, and one seed gives the same run of numbers each
    // time.
    explicit Dice(unsigned seed) : state_(seed * 2654435761u + 1) {}
    double Next() // 0 .. 1
    {
        // A linear congruential step, again modulo 2^32. Each call moves the state on, so adding
        // or removing a single draw in a painter changes whatever that painter draws after it.
        state_ = state_ * 1664525u + 1013904223u;
        // The low bits of such a generator are its least random, so 8 are dropped. The remaining
        // 24 bits divided by 2^24 give 0 up to just below 1; 1 itself does not occur.
        return (state_ >> 8) / double(1u << 24);
    }
    double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

private:
    unsigned state_;
};

// Fills the rectangle with a gradient that runs straight down, as its start and end points share
// the same x. The painter's pen and brush stay as they were, because fillRect takes its own brush.
// Water uses it too.
void Sky(QPainter& p, const QRectF& r, QColor top, QColor bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// The halo reaches 3.5 radii and is drawn first, so that the solid disc lies on top of it. The
// colours are taken by value, so changing the alpha of glow here does not touch the caller's
// colour.
void Sun(QPainter& p, QPointF centre, double radius, QColor core, QColor glow) {
    QRadialGradient halo(centre, radius * 3.5);
    glow.setAlpha(150);
    halo.setColorAt(0, glow);
    // The outer stop is the same colour at alpha 0, so the halo fades out without shifting towards
    // another tint.
    glow.setAlpha(0);
    halo.setColorAt(1, glow);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, radius * 3.5, radius * 3.5);
    p.setBrush(core);
    p.drawEllipse(centre, radius, radius);
}

// A band of hills: a smooth ridge across the width, filled down to the bottom.
void Ridge(QPainter& p, double w, double h, double base, double amplitude, int bumps, QColor fill,
           Dice& dice) {
    // The outline starts in the bottom left corner, follows the ridge to the right edge and closes
    // along the bottom. The fill therefore covers everything below the ridge, and callers must
    // paint from far to near.
    QPainterPath path;
    path.moveTo(0, h);
    const int steps = 60;
    // One random phase per wave, within about a full turn (6.28). A call takes exactly bumps
    // numbers from the dice.
    std::vector<double> phase(bumps);
    for (double& ph : phase)
        ph = dice.Range(0, 6.28);
    // The loop includes i == steps, so the last of the 61 points lies exactly on the right edge.
    for (int i = 0; i <= steps; ++i) {
        double x = w * i / steps;
        double y = base;
        // Wave k makes k + 1 half turns across the width at amplitude / (k + 1), so finer waves
        // are lower. With three bumps the ridge can rise at most 1 + 1/2 + 1/3, about 1.83 times
        // amplitude, above base. It is subtracted because y grows downwards.
        for (int k = 0; k < bumps; ++k)
            y -= amplitude / (k + 1) * std::sin((k + 1) * 3.14159 * x / w + phase[k]);
        path.lineTo(x, y);
    }
    path.lineTo(w, h);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

// Here base is the y of the foot line and height the greatest rise above it. The rock is one
// polygon, filled down to the bottom of the picture like a Ridge; the tops are remembered so that
// the snow can be laid over it afterwards.
void Mountains(QPainter& p, double w, double h, double base, double height, int peaks, QColor rock,
               QColor snow, Dice& dice) {
    QPainterPath path;
    path.moveTo(0, h);
    path.lineTo(0, base);
    std::vector<QPointF> tops;
    for (int i = 0; i < peaks; ++i) {
        // Each peak stands in the middle of its own slot, moved by up to a fifth of a slot. With w
        // = 800 and 4 peaks the slots are 200 wide, the first centre is 100, and the peak falls
        // between 60 and 140. Peaks thus stay in order from left to right.
        double x = w * (i + 0.5) / peaks + dice.Range(-w / peaks / 5, w / peaks / 5);
        double y = base - height * dice.Range(0.55, 1.0);
        tops.push_back({x, y});
        // The valley lies half a slot to the left of its peak at 15% of the height. In the example
        // above the second peak is at 260 to 340 and its valley at 160 to 240, still to the right
        // of the first peak, so the outline does not double back.
        path.lineTo(x - w / peaks / 2, base - height * 0.15);
        path.lineTo(x, y);
    }
    path.lineTo(w, base - height * 0.2);
    path.lineTo(w, h);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(rock);
    p.drawPath(path);
    p.setBrush(snow);
    for (QPointF t : tops) {
        // The cap is sized by the full height and not by the peak's own, so all caps in a range
        // are equally large. A peak rises at least 0.55 of height and the cap hangs down at most
        // 0.18 * 1.05 = 0.189 of it, which ends above the valleys at 0.15.
        double s = height * 0.18;
        QPolygonF cap;
        cap << t << QPointF(t.x() + s * 0.9, t.y() + s) << QPointF(t.x() + s * 0.3, t.y() + s * 0.8)
            << QPointF(t.x() - s * 0.2, t.y() + s * 1.05) << QPointF(t.x() - s * 0.9, t.y() + s);
        p.drawPolygon(cap);
    }
}

// The body of water is a Sky gradient with short level strokes laid over it. It leaves the glint
// pen set, so a painter that wants no outline or another one must set its pen afterwards.
void Water(QPainter& p, const QRectF& r, QColor top, QColor bottom, QColor glint, Dice& dice) {
    Sky(p, r, top, bottom);
    // The stroke grows with the picture, 2 pixels at a width of 800, but does not go below 1.
    p.setPen(QPen(glint, std::max(1.0, r.width() / 400)));
    for (int i = 0; i < 70; ++i) {
        // The power bends the even draw towards 0, for example 0.5 becomes about 0.33, so the
        // glints crowd near the top edge, which reads as the distance.
        double y = r.top() + r.height() * std::pow(dice.Next(), 1.6);
        double x = dice.Range(r.left(), r.right());
        // The factor runs from 0.3 at the top to 1.3 at the bottom, so near glints are longer. At
        // a width of 800 a glint is 3 to 18 pixels long at the far edge and 13 to 78 at the near
        // one.
        double len = dice.Range(10, 60) * r.width() / 800 * (0.3 + (y - r.top()) / r.height());
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }
}

// Four overlapping ellipses around c, together about 2.7 times size wide. They are drawn one by
// one, so with a translucent colour the overlaps come out denser than the rims.
void Cloud(QPainter& p, QPointF c, double size, QColor colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, size, size * 0.55);
    p.drawEllipse(c + QPointF(size * 0.7, size * 0.1), size * 0.7, size * 0.45);
    p.drawEllipse(c + QPointF(-size * 0.7, size * 0.12), size * 0.6, size * 0.4);
    p.drawEllipse(c + QPointF(size * 0.2, -size * 0.3), size * 0.6, size * 0.45);
}

// The petals are ellipses whose centres lie on a circle of 0.6 r, with a half length of 0.62 r.
// They therefore meet in the middle and reach out to 1.22 r, so a flower is somewhat larger than r
// says. turn is in radians.
void Flower(QPainter& p, QPointF c, double r, QColor petal, QColor centre, int petals,
            double turn) {
    p.setPen(Qt::NoPen);
    p.setBrush(petal);
    for (int i = 0; i < petals; ++i) {
        double a = turn + 2 * 3.14159 * i / petals;
        QPointF off(std::cos(a) * r * 0.6, std::sin(a) * r * 0.6);
        // save and restore undo the shift and rotation of this petal; without them the next petal
        // would be placed relative to this one.
        p.save();
        p.translate(c + off);
        // The angle is in radians for cos and sin, while rotate takes degrees.
        p.rotate(a * 180 / 3.14159);
        p.drawEllipse(QPointF(0, 0), r * 0.62, r * 0.3);
        p.restore();
    }
    // The centre comes last, to cover the inner ends of the petals.
    p.setBrush(centre);
    p.drawEllipse(c, r * 0.32, r * 0.32);
}

void Stem(QPainter& p, QPointF top, QPointF bottom, double width) {
    p.setPen(QPen(QColor(0x2c, 0x7a, 0x2c), width, Qt::SolidLine, Qt::RoundCap));
    QPainterPath s;
    s.moveTo(bottom);
    // The control point is moved three widths to the right of the middle. A quadratic curve goes
    // half way towards it, so the stem bows out by 1.5 widths.
    s.quadTo(QPointF((top.x() + bottom.x()) / 2 + width * 3, (top.y() + bottom.y()) / 2), top);
    // Without this the brush left by the last shape would fill the area between the curve and its
    // chord.
    p.setBrush(Qt::NoBrush);
    p.drawPath(s);
}

// ---- The pictures ----

void BeachSunset(QPainter& p, double w, double h, Dice& d) {
    Sky(p, {0, 0, w, h * 0.62}, QColor(0x2a, 0x1b, 0x5e), QColor(0xff, 0x9a, 0x3c));
    // The sun reaches from 0.48 h to 0.64 h and so dips below the horizon at 0.62 h. The water
    // painted later covers that part and the lower half of the glow, which makes the sun look as
    // if it is setting.
    Sun(p, {w * 0.62, h * 0.56}, h * 0.08, QColor(0xff, 0xe0, 0x8a), QColor(0xff, 0x80, 0x20));
    for (int i = 0; i < 4; ++i) {
        QColor c(0x7a, 0x3a, 0x6a, 120);
        Cloud(p, {d.Range(0, w), d.Range(h * 0.1, h * 0.35)}, d.Range(w * 0.05, w * 0.1), c);
    }
    Water(p, {0, h * 0.62, w, h * 0.38}, QColor(0xd8, 0x70, 0x40), QColor(0x30, 0x20, 0x50),
          QColor(0xff, 0xd0, 0x90, 180), d);
    // The island on the horizon.
    QPainterPath island;
    island.moveTo(w * 0.08, h * 0.62);
    island.cubicTo(w * 0.15, h * 0.52, w * 0.3, h * 0.55, w * 0.38, h * 0.62);
    p.setBrush(QColor(0x30, 0x18, 0x38));
    p.drawPath(island);
    // A palm on the left.
    p.setPen(QPen(QColor(0x20, 0x10, 0x18), w * 0.012, Qt::SolidLine, Qt::RoundCap));
    QPainterPath trunk;
    trunk.moveTo(w * 0.1, h);
    // The trunk ends at (0.2 w, 0.36 h), the same point from which the leaves start below. Move
    // both together.
    trunk.quadTo(w * 0.12, h * 0.6, w * 0.2, h * 0.36);
    p.setBrush(Qt::NoBrush);
    p.drawPath(trunk);
    p.setPen(QPen(QColor(0x20, 0x10, 0x18), w * 0.008, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 6; ++i) {
        // The angles run from -2.8 to -0.05 radians. As y grows downwards, negative angles point
        // up, so the six leaves fan out from the left over the top to the right.
        double a = -2.8 + i * 0.55;
        QPainterPath leaf;
        QPointF top(w * 0.2, h * 0.36);
        leaf.moveTo(top);
        // The control point is lifted by 0.05 h and the tip lowered by 0.06 h, so the leaf arches
        // and droops. At 800 by 600 the last leaf, almost level, ends about 33 pixels below the
        // crown.
        leaf.quadTo(top + QPointF(std::cos(a) * w * 0.1, std::sin(a) * w * 0.06 - h * 0.05),
                    top + QPointF(std::cos(a) * w * 0.16, std::sin(a) * w * 0.08 + h * 0.06));
        p.drawPath(leaf);
    }
}

void MountainLake(QPainter& p, double w, double h, Dice& d) {
    Sky(p, {0, 0, w, h * 0.6}, QColor(0x3a, 0x7c, 0xd8), QColor(0xc8, 0xe4, 0xfa));
    Cloud(p, {w * 0.25, h * 0.15}, w * 0.07, QColor(255, 255, 255, 220));
    Cloud(p, {w * 0.75, h * 0.1}, w * 0.05, QColor(255, 255, 255, 200));
    Mountains(p, w, h, h * 0.6, h * 0.42, 4, QColor(0x6a, 0x70, 0x84), QColor(0xf4, 0xf6, 0xfa), d);
    // This low ridge hides the foot of the mountains along the shore.
    Ridge(p, w, h, h * 0.6, h * 0.04, 3, QColor(0x2c, 0x5a, 0x30), d);
    // The lake mirrors the mountains, darker and softer.
    p.save();
    // The clip holds the water and the width of its strokes below the shore line; the restore
    // lifts it again.
    p.setClipRect(QRectF(0, h * 0.6, w, h * 0.4));
    // The mountains and the ridge are filled down to the bottom of the picture, so the water has
    // to be painted after them.
    Water(p, {0, h * 0.6, w, h * 0.4}, QColor(0x3c, 0x6c, 0x9c), QColor(0x1c, 0x3c, 0x5c),
          QColor(0xe0, 0xf0, 0xff, 120), d);
    p.restore();
    Ridge(p, w, h, h * 0.93, h * 0.03, 2, QColor(0x3a, 0x6a, 0x2a), d);
}

void Panorama(QPainter& p, double w, double h, Dice& d) {
    Sky(p, {0, 0, w, h * 0.7}, QColor(0x58, 0x8c, 0xd0), QColor(0xf6, 0xe6, 0xc8));
    Sun(p, {w * 0.82, h * 0.2}, h * 0.04, QColor(0xff, 0xf4, 0xc0), QColor(0xff, 0xe0, 0x90));
    for (int i = 0; i < 7; ++i)
        Cloud(p, {d.Range(0, w), d.Range(h * 0.08, h * 0.3)}, d.Range(w * 0.02, w * 0.05),
              QColor(255, 255, 255, 190));
    Mountains(p, w, h, h * 0.62, h * 0.38, 7, QColor(0x8a, 0x90, 0xa8), QColor(0xfa, 0xfa, 0xff),
              d);
    // Three ridges from far to near, at 0.64, 0.74 and 0.86 of the height. Each covers the lower
    // part of what was painted before, so their order gives the depth.
    Ridge(p, w, h, h * 0.64, h * 0.05, 4, QColor(0x5a, 0x80, 0x50), d);
    Ridge(p, w, h, h * 0.74, h * 0.05, 3, QColor(0x48, 0x78, 0x38), d);
    Ridge(p, w, h, h * 0.86, h * 0.04, 3, QColor(0x36, 0x68, 0x2c), d);
    // A path winding down the valley.
    p.setPen(QPen(QColor(0xc8, 0xb0, 0x80), w * 0.006));
    QPainterPath path;
    path.moveTo(w * 0.45, h);
    // The path is painted after the nearest ridge and so lies on top of it, ending at the base
    // height of the middle one.
    path.cubicTo(w * 0.6, h * 0.9, w * 0.35, h * 0.82, w * 0.52, h * 0.74);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void RollingHills(QPainter& p, double w, double h, Dice& d) {
    Sky(p, {0, 0, w, h}, QColor(0x60, 0xa8, 0xf0), QColor(0xe0, 0xf2, 0xff));
    Sun(p, {w * 0.18, h * 0.2}, h * 0.06, QColor(0xff, 0xf0, 0x80), QColor(0xff, 0xf0, 0xa0));
    Cloud(p, {w * 0.6, h * 0.18}, w * 0.06, QColor(255, 255, 255, 230));
    Ridge(p, w, h, h * 0.55, h * 0.07, 3, QColor(0x8c, 0xc0, 0x5a), d);
    Ridge(p, w, h, h * 0.68, h * 0.08, 2, QColor(0x6c, 0xac, 0x44), d);
    Ridge(p, w, h, h * 0.82, h * 0.06, 3, QColor(0xc8, 0xb4, 0x3c), d); // a wheat field
    // Trees along the middle ridge.
    for (int i = 0; i < 9; ++i) {
        double x = d.Range(0, w), y = h * d.Range(0.6, 0.7);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5a, 0x3a, 0x1a));
        // The trunk goes first. The crown is centred on its top end and reaches 0.03 h down, so of
        // the 0.04 h of trunk the lowest quarter stays in sight.
        p.drawRect(QRectF(x - w * 0.003, y, w * 0.006, h * 0.04));
        p.setBrush(QColor(0x2a, 0x6a, 0x2a));
        p.drawEllipse(QPointF(x, y), w * 0.018, h * 0.03);
    }
}

void Sailing(QPainter& p, double w, double h, Dice& d) {
    Sky(p, {0, 0, w, h * 0.55}, QColor(0x48, 0x90, 0xe0), QColor(0xd0, 0xea, 0xff));
    Cloud(p, {w * 0.3, h * 0.16}, w * 0.08, QColor(255, 255, 255, 235));
    Cloud(p, {w * 0.78, h * 0.24}, w * 0.05, QColor(255, 255, 255, 220));
    Water(p, {0, h * 0.55, w, h * 0.45}, QColor(0x30, 0x80, 0xc0), QColor(0x10, 0x40, 0x80),
          QColor(255, 255, 255, 160), d);
    for (int i = 0; i < 3; ++i) {
        // Boats further down the picture are nearer and larger: the first is at 0.62 h with s =
        // 0.12 h, the last at 0.78 h with s = 0.22 h. All parts of a boat are measured in s from
        // (x, y), the middle of the deck line.
        double x = w * (0.22 + i * 0.27), y = h * (0.62 + i * 0.08);
        double s = h * (0.12 + i * 0.05);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x80, 0x30, 0x20));
        QPolygonF hull;
        hull << QPointF(x - s * 0.6, y) << QPointF(x + s * 0.6, y)
             << QPointF(x + s * 0.45, y + s * 0.15) << QPointF(x - s * 0.45, y + s * 0.15);
        p.drawPolygon(hull);
        p.setBrush(QColor(0xfc, 0xfc, 0xf4));
        QPolygonF sail;
        sail << QPointF(x, y - s * 1.1) << QPointF(x + s * 0.5, y - s * 0.05)
             << QPointF(x, y - s * 0.05);
        p.drawPolygon(sail);
        p.setBrush(i == 1 ? QColor(0xe0, 0x40, 0x30) : QColor(0xf0, 0xc0, 0x30));
        QPolygonF jib;
        jib << QPointF(x - s * 0.03, y - s * 0.9) << QPointF(x - s * 0.03, y - s * 0.05)
            << QPointF(x - s * 0.45, y - s * 0.05);
        p.drawPolygon(jib);
    }
}

void Skyline(QPainter& p, double w, double h, Dice& d, bool night) {
    // The night flag chooses colours, stars or cloud, and the share of lit windows; the buildings
    // are laid out by the same steps either way.
    if (night)
        Sky(p, {0, 0, w, h}, QColor(0x08, 0x0c, 0x28), QColor(0x3a, 0x2a, 0x5a));
    else
        Sky(p, {0, 0, w, h}, QColor(0x4a, 0x96, 0xe8), QColor(0xe8, 0xf4, 0xff));
    if (night) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 240));
        for (int i = 0; i < 90; ++i)
            p.drawEllipse(QPointF(d.Range(0, w), d.Range(0, h * 0.5)), 1.0, 1.0);
        Sun(p, {w * 0.8, h * 0.15}, h * 0.04, QColor(0xf8, 0xf4, 0xe0), QColor(0xa0, 0xa0, 0xd0));
    } else {
        Cloud(p, {w * 0.2, h * 0.15}, w * 0.06, QColor(255, 255, 255, 230));
    }
    // Two rows of buildings, the far one paler.
    for (int row = 0; row < 2; ++row) {
        // Starting a little left of the edge cuts the first building off, so the row does not
        // begin with a wall exactly at the border.
        double x = -d.Range(0, w * 0.03);
        while (x < w) {
            double bw = d.Range(w * 0.04, w * 0.09);
            // The far row is drawn first and is taller, 0.3 to 0.6 of the height against 0.15 to
            // 0.45, so it shows above the near one.
            double bh = h * d.Range(row == 0 ? 0.3 : 0.15, row == 0 ? 0.6 : 0.45);
            double top = h * 0.85 - bh;
            QColor body = night ? (row == 0 ? QColor(0x20, 0x22, 0x3c) : QColor(0x12, 0x12, 0x22))
                                : (row == 0 ? QColor(0x8c, 0x98, 0xb0) : QColor(0x5c, 0x64, 0x78));
            p.setPen(Qt::NoPen);
            p.setBrush(body);
            // The extra h runs the wall far past the bottom of the picture. The river painted at
            // the end covers everything from 0.85 h down, which gives the buildings a common foot.
            p.drawRect(QRectF(x, top, bw, bh + h));
            if (d.Next() < 0.25) { // a spire
                p.drawRect(QRectF(x + bw * 0.45, top - bh * 0.15, bw * 0.1, bh * 0.15));
            }
            // Windows.
            QColor lit = night ? QColor(0xff, 0xd8, 0x70) : QColor(0xc8, 0xe0, 0xf8);
            // The windows stop above the river line. Their columns stand at 0.15, 0.35, 0.55 and
            // 0.75 of the building's width. A number is drawn for each window, lit or not; unlit
            // ones are left as bare wall.
            for (double wy = top + h * 0.02; wy < h * 0.84; wy += h * 0.035)
                for (double wx = x + bw * 0.15; wx < x + bw * 0.85; wx += bw * 0.2)
                    if (d.Next() < (night ? 0.45 : 0.8)) {
                        p.setBrush(lit);
                        p.drawRect(QRectF(wx, wy, bw * 0.1, h * 0.015));
                    }
            x += bw + d.Range(0, w * 0.01);
        }
    }
    // The river in front.
    Water(p, {0, h * 0.85, w, h * 0.15},
          night ? QColor(0x20, 0x18, 0x40) : QColor(0x40, 0x80, 0xb0),
          night ? QColor(0x08, 0x08, 0x18) : QColor(0x20, 0x50, 0x80),
          night ? QColor(0xff, 0xd0, 0x70, 170) : QColor(255, 255, 255, 150), d);
}

void Rooftops(QPainter& p, double w, double h, Dice& d) {
    Sky(p, {0, 0, w, h}, QColor(0x80, 0xb8, 0xf0), QColor(0xf8, 0xe8, 0xd0));
    for (int row = 0; row < 3; ++row) {
        double x = -w * 0.05;
        // Rows stand at 0.5, 0.7 and 0.9 of the height, far to near. The walls run past the bottom
        // of the picture, and the next row hides their lower part.
        double baseY = h * (0.5 + row * 0.2);
        while (x < w) {
            double bw = d.Range(w * 0.1, w * 0.16);
            double wall = h * 0.25;
            QColor walls[] = {QColor(0xf0, 0xd8, 0xa8), QColor(0xe8, 0xb8, 0x90),
                              QColor(0xf4, 0xec, 0xd8), QColor(0xd8, 0xc0, 0xa0)};
            p.setPen(QPen(QColor(0x60, 0x40, 0x30), 1));
            // A draw of 0.7 gives int(2.8), the third colour. Next stays below 1, so the remainder
            // is a mere guard for the array bound.
            p.setBrush(walls[int(d.Next() * 4) % 4]);
            p.drawRect(QRectF(x, baseY, bw, wall + h));
            p.setBrush(QColor(0xb0, 0x48, 0x30));
            QPolygonF roof;
            roof << QPointF(x - bw * 0.05, baseY) << QPointF(x + bw / 2, baseY - bw * 0.45)
                 << QPointF(x + bw * 1.05, baseY);
            p.drawPolygon(roof);
            p.setBrush(QColor(0x40, 0x50, 0x70));
            for (int k = 0; k < 2; ++k)
                p.drawRect(
                    QRectF(x + bw * (0.2 + k * 0.4), baseY + wall * 0.2, bw * 0.2, wall * 0.25));
            x += bw;
        }
    }
}

void Tulips(QPainter& p, double w, double h, Dice& d) {
    Sky(p, {0, 0, w, h * 0.5}, QColor(0x78, 0xb4, 0xf0), QColor(0xe4, 0xf2, 0xff));
    Ridge(p, w, h, h * 0.5, h * 0.02, 2, QColor(0x50, 0x9a, 0x40), d);
    QColor colours[] = {QColor(0xe0, 0x20, 0x30), QColor(0xf8, 0xc8, 0x20),
                        QColor(0xe8, 0x58, 0xa0), QColor(0xf0, 0x70, 0x20)};
    for (int row = 0; row < 7; ++row) {
        double y = h * (0.52 + row * 0.07);
        // Rows come nearer as they go down: at a height of 600 the flower size grows from 12 to
        // about 41 pixels over the seven rows.
        double s = h * (0.02 + row * 0.008);
        QColor c = colours[row % 4];
        // The random start keeps the flowers of neighbouring rows from standing in columns. The
        // step of 2.6 s is wider than a cup, so the cups in a row do not touch.
        for (double x = d.Range(0, s * 2); x < w; x += s * 2.6) {
            Stem(p, {x, y}, {x, y + s * 2.5}, s * 0.25);
            // Stem leaves its green pen set and the brush off, so both must be set again for each
            // cup.
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            QPainterPath cup;
            // The outline zigzags over three petal points, the middle one highest, and returns
            // through two curves that meet at the bottom of the cup.
            cup.moveTo(x - s * 0.7, y - s * 0.9);
            cup.lineTo(x - s * 0.35, y - s * 0.4);
            cup.lineTo(x, y - s * 1.0);
            cup.lineTo(x + s * 0.35, y - s * 0.4);
            cup.lineTo(x + s * 0.7, y - s * 0.9);
            cup.quadTo(x + s * 0.8, y + s * 0.3, x, y + s * 0.3);
            cup.quadTo(x - s * 0.8, y + s * 0.3, x - s * 0.7, y - s * 0.9);
            p.drawPath(cup);
        }
    }
}

void Blossom(QPainter& p, double w, double h, Dice& d) {
    Sky(p, {0, 0, w, h}, QColor(0x88, 0xc4, 0xf4), QColor(0xf0, 0xf6, 0xff));
    p.setPen(QPen(QColor(0x4a, 0x30, 0x24), h * 0.03, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    std::vector<QPointF> tips;
    // It is a std::function and not a plain auto lambda because the body calls itself by name.
    // Each call draws one piece of wood and starts two shorter ones, until depth 0 records a tip.
    std::function<void(QPointF, double, double, int)> branch = [&](QPointF from, double angle,
                                                                   double len, int depth) {
        // The angle counts anticlockwise from the right, so the sine is negated for a y that grows
        // downwards.
        QPointF to = from + QPointF(std::cos(angle) * len, -std::sin(angle) * len);
        // The wood thins with the depth left: at a height of 800 the trunk is about 29 pixels
        // wide, and the last twigs, where the product is 0, take the floor of 1.5.
        p.setPen(QPen(QColor(0x4a, 0x30, 0x24), std::max(1.5, depth * h * 0.006), Qt::SolidLine,
                      Qt::RoundCap));
        p.drawLine(from, to);
        if (depth == 0) {
            tips.push_back(to);
            return;
        }
        branch(to, angle + d.Range(0.2, 0.6), len * 0.72, depth - 1);
        branch(to, angle - d.Range(0.2, 0.6), len * 0.72, depth - 1);
    };
    // Six levels of forking give 2^6 = 64 tips, and three blossoms on each make 192. An angle of
    // 1.0 radian leans the trunk to the right, away from the left edge.
    branch({w * 0.05, h}, 1.0, h * 0.3, 6);
    // The tips were collected so that the blossoms can follow when all the wood is drawn;
    // otherwise later branches would cross over them.
    for (QPointF t : tips)
        for (int k = 0; k < 3; ++k)
            Flower(p, t + QPointF(d.Range(-12, 12), d.Range(-12, 12)) * (w / 800),
                   h * d.Range(0.018, 0.03), QColor(0xfb, 0xc8, 0xd8), QColor(0xd0, 0x50, 0x70), 5,
                   d.Range(0, 6.28));
}

void Sunflowers(QPainter& p, double w, double h, Dice& d) {
    Sky(p, {0, 0, w, h}, QColor(0x28, 0x78, 0xe0), QColor(0xb8, 0xdc, 0xff));
    Ridge(p, w, h, h * 0.7, h * 0.02, 2, QColor(0x3a, 0x7a, 0x2a), d);
    for (int i = 0; i < 14; ++i) {
        double x = d.Range(0, w);
        double y = h * d.Range(0.35, 0.75);
        // The radius follows from the position: 0.04 h at y = 0.35 h and 0.12 h at 0.75 h.
        // Changing the range of y above means changing the 0.35 here as well.
        double r = h * (0.04 + (y / h - 0.35) * 0.2);
        // The stem goes first, so the flower head covers its upper end.
        Stem(p, {x, y}, {x, h}, r * 0.2);
        Flower(p, {x, y}, r * 1.3, QColor(0xf8, 0xc8, 0x10), QColor(0x5a, 0x34, 0x10), 14,
               d.Range(0, 1));
    }
}

void Roses(QPainter& p, double w, double h, Dice& d) {
    Sky(p, {0, 0, w, h}, QColor(0x20, 0x40, 0x20), QColor(0x48, 0x78, 0x38));
    // Leaves behind.
    for (int i = 0; i < 60; ++i) {
        p.setPen(Qt::NoPen);
        // The green part varies from 112 to 159, so that leaves lying over each other can be told
        // apart.
        p.setBrush(QColor(0x30, int(d.Range(0x70, 0xa0)), 0x30));
        p.save();
        // The shift comes before the rotation, so the leaf turns about its own middle and not
        // about the corner of the picture.
        p.translate(d.Range(0, w), d.Range(0, h));
        p.rotate(d.Range(0, 360));
        p.drawEllipse(QPointF(0, 0), w * 0.04, w * 0.018);
        p.restore();
    }
    for (int i = 0; i < 9; ++i) {
        QPointF c(d.Range(w * 0.1, w * 0.9), d.Range(h * 0.15, h * 0.85));
        double r = h * d.Range(0.06, 0.11);
        // Roses 0, 3 and 6 are white, the other six red.
        QColor petal = i % 3 == 0 ? QColor(0xf4, 0xf0, 0xe8) : QColor(0xc8, 0x10, 0x30);
        for (int ring = 0; ring < 4; ++ring) {
            // The rings shrink to 1, 0.78, 0.56 and 0.34 of r and are painted from the outside in.
            // Each is turned by half a radian more; six petals stand about 1.05 apart, so a ring's
            // petals fall nearly into the gaps of the one below.
            double rr = r * (1.0 - ring * 0.22);
            Flower(p, c, rr, ring % 2 ? petal.darker(115) : petal, petal.darker(140), 6,
                   ring * 0.5);
        }
    }
}

void Pond(QPainter& p, double w, double h, Dice& d) {
    Sky(p, {0, 0, w, h * 0.35}, QColor(0x70, 0xb0, 0xf0), QColor(0xe0, 0xf0, 0xff));
    Ridge(p, w, h, h * 0.35, h * 0.05, 3, QColor(0x3a, 0x7a, 0x3a), d);
    p.setPen(Qt::NoPen);
    QRadialGradient water(QPointF(w * 0.5, h * 0.7), w * 0.45);
    water.setColorAt(0, QColor(0x40, 0x90, 0xa0));
    water.setColorAt(1, QColor(0x18, 0x50, 0x60));
    p.setBrush(water);
    p.drawEllipse(QPointF(w * 0.5, h * 0.7), w * 0.45, h * 0.26);
    // Lily pads and flowers.
    for (int i = 0; i < 10; ++i) {
        QPointF c(w * 0.5 + d.Range(-0.35, 0.35) * w, h * 0.7 + d.Range(-0.18, 0.18) * h);
        double r = w * d.Range(0.025, 0.045);
        // Set on each round, as a Flower on the pad before leaves its own brush behind.
        p.setBrush(QColor(0x40, 0x98, 0x40));
        // drawPie counts in sixteenths of a degree. Starting at 30 degrees and spanning 320 leaves
        // a notch of 40 degrees on the right, the cut in a lily pad.
        p.drawPie(QRectF(c.x() - r, c.y() - r * 0.6, 2 * r, 1.2 * r), 30 * 16, 320 * 16);
        if (i % 3 == 0)
            Flower(p, c, r * 0.7, QColor(0xf8, 0xd0, 0xe0), QColor(0xf0, 0xd0, 0x40), 8, 0.2);
    }
    // Reeds at the edge.
    p.setPen(QPen(QColor(0x4a, 0x6a, 0x2a), w * 0.003));
    for (int i = 0; i < 30; ++i) {
        double x = d.Range(0, w * 0.2);
        p.drawLine(QPointF(x, h), QPointF(x + d.Range(-10, 10), h * d.Range(0.5, 0.8)));
    }
}

// One picture to make: the file name without its ending, the size in pixels and the painter. The
// painters work in fractions of the size they are given, so most shapes scale with it.
struct Picture {
    const char* name;
    int width, height;
    std::function<void(QPainter&, double, double, Dice&)> paint;
};

// Paints one picture in memory and saves it as a JPEG. Returns false, after a message, when the
// file cannot be written; the folder must exist by then.
bool WritePicture(const QString& folder, const Picture& pic, unsigned seed) {
    QImage img(pic.width, pic.height, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Each picture has its own dice, so a change to one painter leaves the other pictures as
        // they were.
        Dice dice(seed);
        pic.paint(p, pic.width, pic.height, dice);
    }
    const QString path = folder + "/" + pic.name + ".jpg";
    if (!img.save(path, "JPEG", 88)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The album's outline: level, title, caption, picture name (empty for none).
struct Entry {
    // Levels count from 1. They must stay below the size of the array last in main, which is 8.
    int level;
    const char* title;
    const char* caption;
    const char* picture;
};

// The rows are in outline order: a row belongs to the nearest row above it that is one level
// higher, so "Rolling Hills" (3) goes under "Day Trips" (2), and that under "Summer Holiday" (1).
// A row may be at most one level deeper than the one before it. A picture name must match one in
// main's table; nothing checks this.
const Entry kAlbum[] = {
    {1, "Summer Holiday",
     "Two weeks by the sea in July.\r\nSelect an item below to see its picture.", ""},
    {2, "Sunset at the Beach",
     "Our last evening on the island.\r\nThe sun went down at twenty to ten.", "beach-sunset"},
    {2, "Mountain Lake", "A <B>very</B> cold swim, and worth every minute of it.", "mountain-lake"},
    {2, "The View from the Pass",
     "A large picture (3000 by 2000 pixels): the picture window scales it to fit.", "panorama"},
    {2, "Day Trips", "", ""},
    {3, "Rolling Hills", "Fields and woods on the way inland.", "rolling-hills"},
    {3, "Sailing", "Three boats racing round the bay.", "sailing"},
    {1, "City Walk", "", ""},
    {2, "Skyline at Night", "From the bridge, just after dark.", "city-night"},
    {2, "Skyline by Day", "The same view the next morning.", "city-day"},
    {2, "Old Town Rooftops", "", "rooftops"},
    {1, "Garden", "A year in the garden.", ""},
    {2, "Spring", "", ""},
    {3, "Tulips", "Planted in October,\r\nin flower in April.", "tulips"},
    {3, "Cherry Blossom", "", "blossom"},
    {2, "Summer", "", ""},
    {3, "Sunflowers", "The tallest one reached 2.4 m.", "sunflowers"},
    {3, "Roses", "", "roses"},
    {2, "The Pond", "Water lilies and reeds.", "pond"},
};

} // namespace

// Writes the pictures first and the album last, so the album is not written when a picture failed.
// Ends with 2 for wrong usage and 1 for any failure to make, insert or write something.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString pictures = out + "/Pictures";
    if (!QDir().mkpath(pictures)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(pictures));
        return 1;
    }

    // The order matters: seeds are handed out from 7 upwards along this table, so a new row in the
    // middle would repaint all the pictures after it. New rows belong at the end. The two lambdas
    // fix Skyline's extra flag to fit the common signature.
    const std::vector<Picture> all = {
        {"beach-sunset", 800, 600, BeachSunset},
        {"mountain-lake", 800, 600, MountainLake},
        {"panorama", 3000, 2000, Panorama},
        {"rolling-hills", 800, 600, RollingHills},
        {"sailing", 800, 600, Sailing},
        {"city-night", 800, 600,
         [](QPainter& p, double w, double h, Dice& d) { Skyline(p, w, h, d, true); }},
        {"city-day", 800, 600,
         [](QPainter& p, double w, double h, Dice& d) { Skyline(p, w, h, d, false); }},
        {"rooftops", 800, 600, Rooftops},
        {"tulips", 800, 600, Tulips},
        {"blossom", 600, 800, Blossom},
        {"sunflowers", 800, 600, Sunflowers},
        {"roses", 800, 600, Roses},
        {"pond", 800, 600, Pond},
    };
    unsigned seed = 7;
    for (const Picture& pic : all)
        if (!WritePicture(pictures, pic, seed++))
            return 1;

    OutlineTree tree;
    // Holds the latest item at each level; index 0 is unused. An entry left over from an earlier
    // branch is not read, because a parent row always overwrites it before its children come.
    HTREEITEM last[8] = {};
    for (const Entry& e : kAlbum) {
        HTREEITEM parent = e.level > 1 ? last[e.level - 1] : TVI_NONE;
        HTREEITEM item = tree.InsertItem(e.title, parent, TVI_LAST);
        if (item == TVI_NONE) {
            std::fprintf(stderr, "cannot insert %s\n", e.title);
            return 1;
        }
        std::string location;
        // A row without a picture keeps an empty location.
        if (*e.picture)
            location = std::string("..\\samples\\Pictures\\") + e.picture + ".jpg";
        // The tree takes over the item data through the unique_ptr.
        tree.SetItemData(item, std::make_unique<CItemData>(e.caption, location));
        last[e.level] = item;
    }

    std::string bytes;
    {
        // The album is first built whole in memory. The flush and the end of the block make sure
        // that bytes is complete before it is written out.
        ArchiveWriter ar(bytes);
        WriteOutline(tree, ar);
        ar.Flush();
    }
    // QSaveFile writes to a temporary file and puts it in place on commit. The tests below run in
    // order, so a failed or short write never reaches commit, and an older album of that name
    // stays whole.
    QSaveFile file(out + "/Sample Album.abm");
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit()) {
        std::fprintf(stderr, "cannot write the sample album\n");
        return 1;
    }
    return 0;
}
