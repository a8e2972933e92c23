// JPEG thumbnails straight from libjpeg-turbo: every EXIF orientation comes out upright, the
// size asked for, a camera's embedded preview taken only when it is big enough and of the
// picture's shape, and damaged or hostile files refused.
#include "JpegThumbnail.h"
#include "TestPictures.h"
#include "ThumbnailCache.h"
#include "ThumbnailLoader.h"

#include <QBuffer>
#include <QColor>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace testpictures;

namespace {

// Four quadrants: red top left, green top right, blue bottom left, yellow bottom right.
QImage Quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixel(x, y, !bottom ? (right ? qRgb(20, 200, 20) : qRgb(220, 20, 20))
                                         : (right ? qRgb(230, 230, 20) : qRgb(20, 20, 220)));
        }
    return image;
}

QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The quadrant colour a pixel shows: R, G, B or Y (or ? when none is clear).
char ColourAt(const QImage& image, int x, int y) {
    // The test colours use 200 or more for a channel that is on and 20 for one that is off, so a
    // limit of 150 leaves room for JPEG loss and scaling. Other combinations, such as white, give
    // '?', which no expected string contains.
    const QColor c = image.pixelColor(x, y);
    const bool r = c.red() > 150, g = c.green() > 150, b = c.blue() > 150;
    if (r && g && !b)
        return 'Y';
    if (r && !g && !b)
        return 'R';
    if (g && !r && !b)
        return 'G';
    if (b && !r && !g)
        return 'B';
    return '?';
}

// The colours at the four corners' quadrants: top left, top right, bottom left, bottom right.
QString Corners(const QImage& image) {
    // Samples the middle of each quadrant, away from the borders where scaling and compression mix
    // colours: a 100 by 50 image is read at (25, 12), (75, 12), (25, 37) and (75, 37).
    const int w = image.width(), h = image.height();
    return QString() + ColourAt(image, w / 4, h / 4) + ColourAt(image, w * 3 / 4, h / 4) +
           ColourAt(image, w / 4, h * 3 / 4) + ColourAt(image, w * 3 / 4, h * 3 / 4);
}

} // namespace

// Qt Test calls the private slots in the order declared, initTestCase first; a slot with a partner
// ending in _data runs once for each row the partner adds. The tests share one temporary folder,
// so file names must differ between rows.
class TestJpegThumbnail : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    QString Picture(const QString& name) const { return folder.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        // Must be set before the first thumbnail is made: MakeThumbnail stores into the shared
        // cache, and this keeps the test's PNG files out of the user's own.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.filePath("cache")));
    }

    // Corners are listed in the order Corners() reads them. For 6, the stored rows RG over BY turn
    // clockwise: B moves to top left, R to top right, Y to bottom left and G to bottom right,
    // giving BRYG. Values 5 to 8 swap the axes, so 100 by 50 becomes 50 by 100.
    void everyOrientationUpright_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("corners");
        QTest::addColumn<QSize>("size");
        // Stored 400 by 200 as Quadrants (RGBY); what a viewer shows for each EXIF value.
        QTest::newRow("1 as stored") << 1 << "RGBY" << QSize(100, 50);
        QTest::newRow("2 mirrored") << 2 << "GRYB" << QSize(100, 50);
        QTest::newRow("3 half a turn") << 3 << "YBGR" << QSize(100, 50);
        QTest::newRow("4 flipped") << 4 << "BYRG" << QSize(100, 50);
        QTest::newRow("5 transposed") << 5 << "RBGY" << QSize(50, 100);
        QTest::newRow("6 a quarter clockwise") << 6 << "BRYG" << QSize(50, 100);
        QTest::newRow("7 transversed") << 7 << "YGBR" << QSize(50, 100);
        QTest::newRow("8 a quarter anticlockwise") << 8 << "GYRB" << QSize(50, 100);
    }
    void everyOrientationUpright() {
        QFETCH(int, orientation);
        QFETCH(QString, corners);
        QFETCH(QSize, size);
        const QString path = Picture(QStringLiteral("turned-%1.jpg").arg(orientation));
        QVERIFY(WriteJpeg(path, Quadrants(400, 200), orientation));
        const jpegthumb::Result result = jpegthumb::Decode(QFile::encodeName(path), 100);
        QCOMPARE(result.state, jpegthumb::Result::State::Decoded);
        QVERIFY(!result.fromPreview);
        QCOMPARE(result.image.size(), size);
        QCOMPARE(Corners(result.image), corners);
    }

    void decodedAtTheSizeAsked_data() {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QSize>("expected");
        // libjpeg scales in eighths while decoding: 1/8 of 2400 by 1600 is 300 by 200, which still
        // has to shrink to 256. The height, 1600 * 256 / 2400 = 170.67, is cut down to 170 and not
        // rounded up.
        QTest::newRow("an eighth and a last step") << QSize(2400, 1600) << 256 << QSize(256, 170);
        QTest::newRow("between the decoder's scales") << QSize(1000, 500) << 300 << QSize(300, 150);
        QTest::newRow("upright picture") << QSize(600, 1200) << 128 << QSize(64, 128);
        QTest::newRow("smaller than asked: never enlarged") << QSize(90, 60) << 256 << QSize(90, 60);
    }
    void decodedAtTheSizeAsked() {
        QFETCH(QSize, stored);
        QFETCH(int, pixels);
        QFETCH(QSize, expected);
        const QString path = Picture(QStringLiteral("sized-%1x%2.jpg").arg(stored.width()).arg(pixels));
        QVERIFY(WriteJpeg(path, Quadrants(stored.width(), stored.height())));
        const jpegthumb::Result result = jpegthumb::Decode(QFile::encodeName(path), pixels);
        QCOMPARE(result.state, jpegthumb::Result::State::Decoded);
        QCOMPARE(result.image.size(), expected);
        QCOMPARE(result.image.format(), QImage::Format_RGB32);
        // Format_RGB32 wants its unused byte 0xff: drawn or converted, the pixels stay opaque.
        const auto* row = reinterpret_cast<const QRgb*>(result.image.constScanLine(0));
        // Read from the raw scan line, because QImage::pixel fills in 0xff as the alpha of this
        // format and would hide a wrong byte.
        QCOMPARE(qAlpha(row[0]), 255);
        QCOMPARE(Corners(result.image), QStringLiteral("RGBY"));
    }

    void previewOnlyWhenBigEnoughAndOfTheShape_data() {
        QTest::addColumn<QSize>("preview");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("used");
        // The picture is 1200 by 800, red; its preview green.
        QTest::newRow("larger than asked") << QSize(360, 240) << 256 << true;
        // 171 is 170.67 rounded up, so this preview is not exactly 3:2; the shape comparison has
        // to tolerate such a rounding.
        QTest::newRow("exactly the size asked") << QSize(256, 171) << 256 << true;
        QTest::newRow("smaller than asked") << QSize(360, 240) << 512 << false;
        // At 320 against 128 the size is ample, so only the shape can turn this preview down.
        QTest::newRow("of another shape (4:3 before 3:2)") << QSize(320, 240) << 128 << false;
    }
    void previewOnlyWhenBigEnoughAndOfTheShape() {
        QFETCH(QSize, preview);
        QFETCH(int, pixels);
        QFETCH(bool, used);
        const QString path = Picture(QStringLiteral("preview-%1-%2-%3.jpg")
                                         .arg(preview.width()).arg(preview.height()).arg(pixels));
        // Picture and preview differ in colour, so the middle pixel tells which one was decoded,
        // independently of the fromPreview flag. Orientation 1 keeps turning out of this test.
        QVERIFY(WriteJpeg(path, Filled(1200, 800, qRgb(220, 20, 20)), 1,
                          Filled(preview.width(), preview.height(), qRgb(20, 200, 20))));
        const jpegthumb::Result result = jpegthumb::Decode(QFile::encodeName(path), pixels);
        QCOMPARE(result.state, jpegthumb::Result::State::Decoded);
        QCOMPARE(result.fromPreview, used);
        // The width is the longer side of each preview here. A used preview is reduced to the size
        // asked, such as 360 to 256; otherwise the picture, 1200 wide, supplies the full size,
        // such as 512.
        QCOMPARE(std::max(result.image.width(), result.image.height()),
                 used ? std::min(pixels, preview.width()) : pixels);
        QCOMPARE(ColourAt(result.image, result.image.width() / 2, result.image.height() / 2),
                 used ? 'G' : 'R');
    }

    void previewTurnedUprightAndCachedAtTheSizeAsked() {
        // A camera held upright: the picture and its preview stored sideways, orientation 6.
        const QString path = Picture("upright-camera.jpg");
        // The preview is longer than 256 and 3:2 like the picture, as the preview test above
        // requires. Turned, 384 by 256 becomes 256 by 384 and shrinks to 170 by 256, since 256 *
        // 256 / 384 = 170.67 is cut down.
        QVERIFY(WriteJpeg(path, Quadrants(1500, 1000), 6, Quadrants(384, 256)));
        const ThumbnailLoader::Entry entry = MakeThumbnail(path, 256);
        QCOMPARE(entry.state, ThumbnailLoader::State::Ready);
        QCOMPARE(entry.image.size(), QSize(170, 256));
        QCOMPARE(Corners(entry.image), QStringLiteral("BRYG"));
        // The cache path is worked out again from the file's URI, so the checks below read the PNG
        // that was stored and not the image that was returned.
        const QString png = thumbcache::ThumbnailPath(thumbcache::FileUri(QFile::encodeName(path)), 256);
        const QImage stored(png, "png");
        QCOMPARE(stored.size(), QSize(170, 256));
        QCOMPARE(stored.text(QStringLiteral("Thumb::URI")), thumbcache::FileUri(QFile::encodeName(path)));
        QVERIFY(!stored.text(QStringLiteral("Thumb::MTime")).isEmpty());
        QCOMPARE(Corners(stored), QStringLiteral("BRYG"));
    }

    void damagedAndOtherFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("state");
        const QByteArray good = JpegBytes(Quadrants(400, 200));
        QByteArray huge = good;
        // The frame header says 65,000 by 65,000: refused before anything that size is made.
        const int sof = int(huge.indexOf(QByteArray("\xff\xc0", 2)));
        // Without the marker indexOf gives -1, and the writes below would land on the wrong bytes.
        QVERIFY(sof > 0);
        // After the two marker bytes come a two-byte length and one byte of precision, so the
        // height is at offsets 5 and 6 and the width at 7 and 8, high byte first: 0xfde8 = 65,000.
        huge[sof + 5] = char(0xfd), huge[sof + 6] = char(0xe8);
        huge[sof + 7] = char(0xfd), huge[sof + 8] = char(0xe8);
        // A progressive file of 20,000 by 20,000: small once scaled, but its decoder would keep
        // every coefficient of the whole picture (over a gigabyte) while it decodes.
        QByteArray progressive;
        {
            QBuffer buffer(&progressive);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setProgressiveScanWrite(true);
            QVERIFY(writer.write(Quadrants(400, 200)));
        }
        const int sof2 = int(progressive.indexOf(QByteArray("\xff\xc2", 2)));
        QVERIFY(sof2 > 0);
        // Same layout under the progressive marker: 0x4e20 = 20,000. Only the header claims this
        // size; the scans are still those of the 400 by 200 picture.
        progressive[sof2 + 5] = char(0x4e), progressive[sof2 + 6] = char(0x20);
        progressive[sof2 + 7] = char(0x4e), progressive[sof2 + 8] = char(0x20);
        QByteArray badExif = good;
        // An EXIF segment whose offsets point far outside it.
        const QByteArray tiff("II\x2a\0\xf0\xff\xff\x0f", 8);
        const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
        // Goes in after the two-byte start marker. The segment length is stored high byte first
        // and counts its own two bytes: 14 bytes of content give 16, written 0x00 0x10.
        badExif.insert(2, QByteArray("\xff\xe1", 2) + char((app1.size() + 2) >> 8) +
                              char((app1.size() + 2) & 0xff) + app1);
        QTest::newRow("not a picture") << QByteArray("\xff\xd8\xff\xe0 not really")
                                       << int(jpegthumb::Result::State::Failed);
        QTest::newRow("too large to decode") << huge << int(jpegthumb::Result::State::Failed);
        QTest::newRow("progressive, too much to keep while decoding")
            << progressive << int(jpegthumb::Result::State::Failed);
        QTest::newRow("EXIF pointing outside") << badExif << int(jpegthumb::Result::State::Decoded);
        QTest::newRow("cut short: what is there") << good.left(good.size() * 2 / 3)
                                                  << int(jpegthumb::Result::State::Decoded);
        // Saved under a .jpg name like the other rows, so the first bytes and not the ending must
        // decide. NotHandled differs from Failed in that it leaves the file to another decoder.
        QTest::newRow("a PNG: for another decoder") << QByteArray("\x89PNG\r\n\x1a\n", 8)
                                                    << int(jpegthumb::Result::State::NotHandled);
    }
    void damagedAndOtherFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, state);
        const QString path = Picture(QStringLiteral("odd-%1.jpg").arg(QTest::currentDataTag()));
        QVERIFY(WriteBytes(path, bytes));
        const jpegthumb::Result result = jpegthumb::Decode(QFile::encodeName(path), 128);
        QCOMPARE(int(result.state), state);
        if (result.state == jpegthumb::Result::State::Failed)
            QVERIFY(!result.error.isEmpty());
        // 400 by 200 at 128 gives 128 by 64. The file cut to two thirds must still produce this
        // full size, not a shorter image.
        if (result.state == jpegthumb::Result::State::Decoded)
            QCOMPARE(result.image.size(), QSize(128, 64));
    }

    void missingFileFails() {
        const jpegthumb::Result result = jpegthumb::Decode(QFile::encodeName(Picture("gone.jpg")), 128);
        QCOMPARE(result.state, jpegthumb::Result::State::Failed);
    }
};

QTEST_GUILESS_MAIN(TestJpegThumbnail)
#include "tst_jpeg_thumbnail.moc"
