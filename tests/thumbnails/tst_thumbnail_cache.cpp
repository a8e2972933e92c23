// The desktop's shared thumbnail cache without a widget: names and keys as the freedesktop
// rules and the file manager make them, fresh, stale and failed thumbnails, the atomic write,
// decoding every picture kind upright at reduced size, and the page file of a HEIC picture.
#include "Drives.h"
#include "PageBuilder.h"
#include "PictureDecoder.h"
#include "TempFile.h"
#include "TestPictures.h"
#include "ThumbnailCache.h"
#include "ThumbnailLoader.h"

#include <QDir>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

using namespace testpictures;

namespace {

// Keeps the permission bits and drops the file type, so the result compares directly with octal
// values such as 0600. A failed stat gives -1, which equals no mode.
int ModeOf(const QString& path) {
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Names the format, so nothing but a PNG is read. A missing file or key gives an empty string,
// which fails a comparison with an expected value.
QString TextOf(const QString& png, const char* key) {
    return QImage(png, "png").text(QString::fromLatin1(key));
}

// Sets access and modification time alike, in whole seconds. If the comparison fails, QCOMPARE
// marks the test failed but returns only from this helper, and the calling slot goes on.
void SetMTime(const QString& path, qint64 seconds) {
    struct utimbuf times{seconds, seconds};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

// The slots run in the order declared and share one cache and one picture folder, so order
// matters: the x-large folder must be unused before writtenAtomicallyAndPrivately, the cache root
// must exist before unwritableCacheLeavesNothing, and the HEIC page test names the wide.jpg that
// madeOnceThenFresh wrote.
class TestThumbnailCache : public QObject {
    Q_OBJECT
    QTemporaryDir cacheHome;
    // Kept apart from the cache folder, so pictures and thumbnails never mix when a test lists or
    // checks a cache folder.
    QTemporaryDir pictures;
    QString Picture(const QString& name) const { return pictures.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(cacheHome.isValid() && pictures.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    }

    void cacheRootFollowsXdgCacheHome() {
        QCOMPARE(thumbcache::CacheRoot(), cacheHome.path() + QStringLiteral("/thumbnails"));
        // The XDG rules accept only absolute paths, so a relative value counts as unset and the
        // root falls back to .cache in the home folder. The variable has to be read on each call
        // for this change to be seen.
        qputenv("XDG_CACHE_HOME", "relative/cache");
        QCOMPARE(thumbcache::CacheRoot(), QDir::homePath() + QStringLiteral("/.cache/thumbnails"));
        // Put back because the later slots store and look up thumbnails under cacheHome.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    }

    void foldersBySize_data() {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("folder");
        QTest::newRow("small") << 128 << "normal";
        QTest::newRow("medium") << 256 << "large";
        // A size between two folders goes to the larger one: 384 does not fit the 256 of "large",
        // so it takes "x-large", the folder of 512.
        QTest::newRow("medium at 1.5") << 384 << "x-large";
        QTest::newRow("large") << 512 << "x-large";
        QTest::newRow("large at 2") << 1024 << "xx-large";
        // There is no folder beyond "xx-large", so larger requests are capped there and not
        // refused.
        QTest::newRow("beyond") << 2048 << "xx-large";
    }
    void foldersBySize() {
        QFETCH(int, pixels);
        QFETCH(QString, folder);
        QCOMPARE(thumbcache::FolderName(thumbcache::FolderPixels(pixels)), folder);
    }

    // The URIs the desktop's file manager writes for the same files (GIO's rules).
    void urisAndNames_data() {
        // Paths are bytes, not QString, because a Linux file name need not be valid UTF-8 and
        // converting it could change the bytes to be escaped.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("uri");
        QTest::newRow("the rules' own example")
            << QByteArray("/home/jens/photos/me.png") << "file:///home/jens/photos/me.png";
        QTest::newRow("spaces") << QByteArray("/home/anna/Pictures/Beach Day 1.jpg")
                                << "file:///home/anna/Pictures/Beach%20Day%201.jpg";
        QTest::newRow("non-ASCII") << QByteArray("/home/anna/Été/plage ü.jpg")
                                   << "file:///home/anna/%C3%89t%C3%A9/plage%20%C3%BC.jpg";
        // The lone byte 0xe9 is escaped as it stands, %E9, while the same letter in UTF-8 above
        // takes two bytes and becomes %C3%A9.
        QTest::newRow("not UTF-8") << QByteArray("/home/anna/\xe9t\xe9.jpg")
                                   << "file:///home/anna/%E9t%E9.jpg";
        // These would end or change the path part of a URI if left bare; the percent sign itself
        // has to become %25, or a name holding one could be read as an escape.
        QTest::newRow("reserved") << QByteArray("/p/a;b[c]#d?e%f.jpg")
                                  << "file:///p/a%3Bb%5Bc%5D%23d%3Fe%25f.jpg";
        QTest::newRow("kept") << QByteArray("/p/&=+,$@:!'()*~_-.jpg")
                              << "file:///p/&=+,$@:!'()*~_-.jpg";
        QTest::newRow("quotes and brackets") << QByteArray("/p/a\"b<c>d{e}f|g^h`i\\j.jpg")
                                             << "file:///p/a%22b%3Cc%3Ed%7Be%7Df%7Cg%5Eh%60i%5Cj.jpg";
    }
    void urisAndNames() {
        QFETCH(QByteArray, path);
        QFETCH(QString, uri);
        // The text has to match to the last character: the thumbnail's name is the MD5 of this
        // URI, so one differently escaped character would give another name and the thumbnails
        // would not be shared.
        QCOMPARE(thumbcache::FileUri(path), uri);
    }

    void thumbnailNameIsTheMd5OfTheUri() {
        // The freedesktop rules' own example.
        const QString uri = QStringLiteral("file:///home/jens/photos/me.png");
        QCOMPARE(thumbcache::ThumbnailFileName(uri),
                 QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));
        QCOMPARE(thumbcache::ThumbnailPath(uri, 128),
                 cacheHome.path() + "/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png");
        // The failure path takes no size, so one note covers a picture at every size. The folder
        // carries the program's version, so notes left by another version are not found here.
        QCOMPARE(thumbcache::FailurePath(uri),
                 cacheHome.path() + "/thumbnails/fail/albumora-" + QStringLiteral(ALBUMORA_VERSION) +
                     "/c6ee772d9e49320e97ec29a7eb5b1697.png");
    }

    // Stored locations in drive form reach the cache under their host file's URI.
    void driveFormLocations_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("uri");
        const QString home = QString::fromLatin1(
            thumbcache::FileUri(QFile::encodeName(QDir::homePath())).toLatin1().mid(7));
        QTest::newRow("home drive") << "C:\\Pictures\\Beach Day.jpg"
                                    << "file://" + home + "/Pictures/Beach%20Day.jpg";
        QTest::newRow("root drive") << "Z:\\srv\\photos\\\xc3\xa9t\xc3\xa9.jpg"
                                    << "file:///srv/photos/%C3%A9t%C3%A9.jpg";
    }
    void driveFormLocations() {
        QFETCH(QString, location);
        QFETCH(QString, uri);
        const std::string host = PictureHostPath(location.toUtf8().toStdString());
        QCOMPARE(thumbcache::FileUri(QByteArray::fromStdString(host)), uri);
    }

    void madeOnceThenFresh() {
        const QString path = Picture("wide.jpg");
        QVERIFY(WriteJpeg(path, TwoColours(2000, 1000)));
        // A fixed time makes the stored Thumb::MTime predictable and lets Find be asked with
        // exactly the same value further down.
        SetMTime(path, 1700000000);
        const ThumbnailLoader::Entry made = MakeThumbnail(path, 256);
        QCOMPARE(made.state, ThumbnailLoader::State::Ready);
        QCOMPARE(made.image.size(), QSize(256, 128));
        const QString uri = thumbcache::FileUri(QFile::encodeName(path));
        const QString png = thumbcache::ThumbnailPath(uri, 256);
        QCOMPARE(TextOf(png, "Thumb::URI"), uri);
        QCOMPARE(TextOf(png, "Thumb::MTime"), QStringLiteral("1700000000"));
        QCOMPARE(QImage(png).size(), QSize(256, 128));
        // Fresh needs both the URI and the modification time to match what the PNG carries; the
        // caller passes the time in.
        QCOMPARE(thumbcache::Find(uri, 1700000000, 256).state, thumbcache::Lookup::State::Fresh);
        // The smaller size has its own folder, made from the same decode; the larger is not.
        const thumbcache::Lookup normal = thumbcache::Find(uri, 1700000000, 128);
        QCOMPARE(normal.state, thumbcache::Lookup::State::Fresh);
        QCOMPARE(normal.image.size(), QSize(128, 64));
        QCOMPARE(ModeOf(thumbcache::ThumbnailPath(uri, 128)), 0600);
        QCOMPARE(thumbcache::Find(uri, 1700000000, 512).state, thumbcache::Lookup::State::Missing);
    }

    void staleIsMadeAgain() {
        const QString path = Picture("changes.jpg");
        QVERIFY(WriteJpeg(path, TwoColours(600, 300)));
        SetMTime(path, 1600000000);
        // 600 by 300 gives 128 by 64. The replacement picture is upright, so a size of 64 by 128
        // later proves that a new decode took place and the old thumbnail was not handed out.
        QCOMPARE(MakeThumbnail(path, 128).image.size(), QSize(128, 64));
        const QString uri = thumbcache::FileUri(QFile::encodeName(path));
        // The picture changes: the old thumbnail no longer fits it.
        QVERIFY(WriteJpeg(path, TwoColours(300, 600)));
        SetMTime(path, 1600000100);
        // The PNG still says 1600000000 while the file is now 100 seconds newer. The mismatch
        // gives Stale and not Missing, because a thumbnail does exist.
        QCOMPARE(thumbcache::Find(uri, 1600000100, 128).state, thumbcache::Lookup::State::Stale);
        const ThumbnailLoader::Entry again = MakeThumbnail(path, 128);
        QCOMPARE(again.image.size(), QSize(64, 128));
        QCOMPARE(TextOf(thumbcache::ThumbnailPath(uri, 128), "Thumb::MTime"),
                 QStringLiteral("1600000100"));
    }

    void undecodableIsNotedAsFailed() {
        const QString path = Picture("damaged.jpg");
        QVERIFY(WriteDamaged(path));
        SetMTime(path, 1500000000);
        QCOMPARE(MakeThumbnail(path, 256).state, ThumbnailLoader::State::Failed);
        const QString uri = thumbcache::FileUri(QFile::encodeName(path));
        // The note is itself a PNG with the same two text keys, so it is tied to one version of
        // the file just as a thumbnail is.
        const QString failure = thumbcache::FailurePath(uri);
        QCOMPARE(TextOf(failure, "Thumb::URI"), uri);
        QCOMPARE(TextOf(failure, "Thumb::MTime"), QStringLiteral("1500000000"));
        QVERIFY(!QFile::exists(thumbcache::ThumbnailPath(uri, 256)));
        // With the time unchanged the lookup answers Failed at once, which spares another attempt
        // at a file already known to be undecodable.
        QCOMPARE(thumbcache::Find(uri, 1500000000, 256).state, thumbcache::Lookup::State::Failed);
        // Mended, the file is tried again.
        QVERIFY(WriteJpeg(path, TwoColours(64, 64)));
        // The new time no longer matches the failure note, so the note stops applying and the
        // picture is decoded again.
        SetMTime(path, 1500000100);
        QCOMPARE(MakeThumbnail(path, 256).state, ThumbnailLoader::State::Ready);
    }

    void missingFile() {
        // A file that is not there is told apart from one that cannot be decoded: Missing, not
        // Failed.
        QCOMPARE(MakeThumbnail(Picture("not-there.jpg"), 256).state, ThumbnailLoader::State::Missing);
    }

    void writtenAtomicallyAndPrivately() {
        const QString uri = QStringLiteral("file:///somewhere/atomic.png");
        QImage first(100, 50, QImage::Format_RGB32);
        first.fill(Qt::red);
        // Store works from the URI, time and image alone; no picture exists at this address. Size
        // 512 selects the x-large folder, which no earlier slot has filled, so the listing at the
        // end can expect a single file.
        QVERIFY(thumbcache::Store(uri, 1, first, 512));
        const QString png = thumbcache::ThumbnailPath(uri, 512);
        QCOMPARE(ModeOf(png), 0600);
        QCOMPARE(ModeOf(QFileInfo(png).absolutePath()), 0700);
        QCOMPARE(ModeOf(thumbcache::CacheRoot()), 0700);
        // A reader that has the old file open keeps reading the whole old file.
        QFile reader(png);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        // peek leaves the read position at the start, so the later readAll covers the same bytes,
        // up to 1 MiB here.
        const QByteArray before = QFile(png).exists() ? reader.peek(1 << 20) : QByteArray();
        QImage second(50, 100, QImage::Format_RGB32);
        second.fill(Qt::blue);
        QVERIFY(thumbcache::Store(uri, 2, second, 512));
        // The open reader must still give the old bytes, while opening the path afresh gives the
        // new 50 by 100 image. Replacing the file by a rename has this effect, since an open file
        // outlives its name.
        QCOMPARE(reader.readAll(), before);
        QCOMPARE(QImage(png).size(), QSize(50, 100));
        QCOMPARE(TextOf(png, "Thumb::MTime"), QStringLiteral("2"));
        // Nothing but the thumbnail is left in the folder.
        QCOMPARE(QDir(QFileInfo(png).absolutePath()).entryList(QDir::Files),
                 QStringList{QFileInfo(png).fileName()});
    }

    void unwritableCacheLeavesNothing() {
        // A file where the folder should be: no thumbnail can be written there.
        const QString blocked = cacheHome.filePath("thumbnails/xx-large");
        // WriteBytes makes no folders, so thumbnails/ must already exist from the slots before.
        // The blocking file stays for the rest of the run, which is why later slots keep to
        // smaller sizes.
        QVERIFY(WriteBytes(blocked, "in the way"));
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(!thumbcache::Store(QStringLiteral("file:///x.png"), 1, image, 1024));
        // "in the way" is 10 bytes: the failed Store must neither replace nor truncate what it
        // found.
        QCOMPARE(QFile(blocked).size(), qint64(10));
    }

    void everyKindDecodesUpright_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("jpeg turned by EXIF") << "turned.jpg";
        QTest::newRow("png") << "picture.png";
        QTest::newRow("webp") << "picture.webp";
        QTest::newRow("avif") << "picture.avif";
        QTest::newRow("heic") << "picture.heic";
    }
    void everyKindDecodesUpright() {
        QFETCH(QString, name);
        const QString path = Picture(name);
        // Stored 400 by 200, red left; shown 200 by 400, red on top when turned.
        const QImage stored = TwoColours(400, 200);
        const bool turned = name == QLatin1String("turned.jpg");
        // The ending picks the writer: the JPEG needs its EXIF tag, AVIF and HEIC go through
        // libheif, and for PNG and WebP QImage::save chooses the format from the file name.
        if (turned)
            QVERIFY(WriteJpeg(path, stored, 6));
        else if (name.endsWith(QLatin1String(".avif")))
            QVERIFY(WriteAvif(path, stored));
        else if (name.endsWith(QLatin1String(".heic")))
            QVERIFY(WriteHeic(path, stored));
        else
            QVERIFY(stored.save(path));
        const QImage image = picturedecoder::DecodeThumbnail(path, 128);
        QVERIFY(!image.isNull());
        const QSize expected = turned ? QSize(64, 128) : QSize(128, 64);
        QCOMPARE(image.size(), expected);
        // Both points lie 10 pixels in from the ends of the 128 pixel side, well clear of the
        // colour change at 64: (10, 32) and (118, 32), or (32, 10) and (32, 118) when turned, as a
        // clockwise turn brings the left half to the top.
        const QColor first = image.pixelColor(turned ? 32 : 10, turned ? 10 : 32);
        const QColor second = image.pixelColor(turned ? 32 : 118, turned ? 118 : 32);
        // The limits are wide, 150 and 100 against the drawn 220 and 20, because the lossy formats
        // shift colours a little.
        QVERIFY2(first.red() > 150 && first.blue() < 100, qPrintable(first.name()));
        QVERIFY2(second.blue() > 150 && second.red() < 100, qPrintable(second.name()));
    }

    void heicPageFileIsMadeOnceWhileUnchanged() {
        const QString path = Picture("page.heic");
        QVERIFY(WriteHeic(path, TwoColours(320, 240)));
        const std::string page = picturedecoder::HeifPageFile(QFile::encodeName(path).toStdString());
        QVERIFY(!page.empty());
        QVERIFY(QString::fromStdString(page).startsWith(QString::fromStdString(PrivateTempFolder())));
        QCOMPARE(QImage(QString::fromStdString(page)).size(), QSize(320, 240));
        // The same path alone would not show reuse, as the file could have been written again
        // under its name; the unchanged time shows that it was not.
        const QDateTime written = QFileInfo(QString::fromStdString(page)).lastModified();
        QCOMPARE(picturedecoder::HeifPageFile(QFile::encodeName(path).toStdString()), page);
        QCOMPARE(QFileInfo(QString::fromStdString(page)).lastModified(), written);
        // A new version of the picture gets a new page file; the old one goes.
        QVERIFY(WriteHeic(path, TwoColours(160, 120)));
        // Gives the new version a time that surely differs, since both writes could otherwise fall
        // within the same second.
        SetMTime(path, 1400000000);
        const std::string again = picturedecoder::HeifPageFile(QFile::encodeName(path).toStdString());
        QVERIFY(!again.empty() && again != page);
        QCOMPARE(QImage(QString::fromStdString(again)).size(), QSize(160, 120));
        QVERIFY(!QFile::exists(QString::fromStdString(page)));
        // Other pictures are shown as they are; an undecodable HEIC has no page file.
        QVERIFY(picturedecoder::HeifPageFile(QFile::encodeName(Picture("wide.jpg")).toStdString()).empty());
        QVERIFY(WriteDamaged(Picture("bad.heic")));
        QVERIFY(picturedecoder::HeifPageFile(QFile::encodeName(Picture("bad.heic")).toStdString()).empty());
    }

    void pageAddressOfHeicIsItsPageFile() {
        const QString path = Picture("shown.heic");
        QVERIFY(WriteHeic(path, TwoColours(64, 64)));
        SetPagePictureConverter(&picturedecoder::HeifPageFile);
        const std::string location = HostPathToLocation(QFile::encodeName(path).toStdString());
        const std::string address = PictureAddress(location);
        // The converter is shared by the whole program. It is cleared before the checks, because a
        // failing check returns from the slot and would leave it set for the next one.
        SetPagePictureConverter({});
        QVERIFY(QString::fromStdString(address).startsWith(QStringLiteral("file://") +
                                                           QString::fromStdString(PrivateTempFolder())));
        QVERIFY(QString::fromStdString(address).endsWith(QStringLiteral(".jpg")));
        // Without the converter (and for every other kind) the file itself.
        QCOMPARE(QString::fromStdString(PictureAddress(location)),
                 QStringLiteral("file://") + path);
    }

    void memoryStaysWithinItsBound() {
        QStringList paths;
        for (int i = 0; i < 40; ++i) {
            paths << Picture(QStringLiteral("bound-%1.png").arg(i));
            QVERIFY(TwoColours(512, 256).save(paths.last()));
        }
        // 256 by 128 pixels of 4 bytes: eight fit in a mebibyte.
        ThumbnailLoader loader(nullptr, 1024 * 1024);
        loader.SetPixels(256);
        // The spy has to be connected before SetWanted, or early signals could be missed. The
        // 30000 below is the longest wait in milliseconds, not a fixed delay.
        QSignalSpy made(&loader, &ThumbnailLoader::made);
        loader.SetWanted(paths);
        QTRY_COMPARE_WITH_TIMEOUT(made.count(), 40, 30000);
        QVERIFY(loader.MemoryUsed() <= 1024 * 1024);
        int kept = 0;
        for (const QString& path : paths)
            kept += loader.Find(path).state == ThumbnailLoader::State::Ready;
        // With 256 * 128 * 4 = 131,072 bytes each, the 1,048,576 allowed hold at most 8. More than
        // 0 is required too, so a loader that kept nothing would not pass.
        QVERIFY2(kept > 0 && kept <= 8, qPrintable(QString::number(kept)));
        // Those that left memory come back from the shared cache when wanted again.
        loader.SetWanted({paths.first()});
        QTRY_COMPARE_WITH_TIMEOUT(loader.Find(paths.first()).state, ThumbnailLoader::State::Ready, 30000);
    }

    void loaderMakesWhatIsWantedInOrder() {
        QStringList paths;
        for (int i = 0; i < 12; ++i) {
            paths << Picture(QStringLiteral("many-%1.jpg").arg(i));
            QVERIFY(WriteJpeg(paths.last(), TwoColours(300 + i, 200)));
        }
        paths << Picture("many-missing.jpg");
        ThumbnailLoader loader;
        loader.SetPixels(128);
        QSignalSpy made(&loader, &ThumbnailLoader::made);
        loader.SetWanted(paths);
        // The path without a file counts as well: 12 pictures and 1 missing make 13. It also sends
        // its own made signal, or the count would stop at 12.
        QCOMPARE(loader.Outstanding(), 13);
        QTRY_COMPARE_WITH_TIMEOUT(loader.Outstanding(), 0, 30000);
        QCOMPARE(made.count(), 13);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(loader.Find(paths[i]).state, ThumbnailLoader::State::Ready);
        QCOMPARE(loader.Find(paths.last()).state, ThumbnailLoader::State::Missing);
        QVERIFY(loader.MemoryUsed() > 0 && loader.MemoryUsed() <= ThumbnailLoader::kMemoryLimit);
        // Made ones are not made again; a cancelled wish makes nothing more.
        loader.SetWanted(paths);
        // Known results are not asked for again, and that includes the missing one: its answer is
        // remembered like a finished thumbnail.
        QCOMPARE(loader.Outstanding(), 0);
        loader.SetPixels(256);
        // Results belong to one size, so after SetPixels the pictures made at 128 are unknown
        // until they are wanted again.
        QCOMPARE(loader.Find(paths[0]).state, ThumbnailLoader::State::Unknown);
        loader.SetWanted(paths);
        loader.Cancel();
        QCOMPARE(loader.Outstanding(), 0);
    }

    void rowsOnScreenFirstAndNothingMadeTwice() {
        QStringList paths;
        for (int i = 0; i < 24; ++i) {
            paths << Picture(QStringLiteral("screen-%1.jpg").arg(i));
            QVERIFY(WriteJpeg(paths.last(), TwoColours(320 + i, 200)));
        }
        ThumbnailLoader loader;
        loader.SetPixels(128);
        QSignalSpy made(&loader, &ThumbnailLoader::made);
        loader.SetWanted(paths);
        // The sheet scrolls while they are being made: each screen asked for in turn.
        loader.Prioritize(paths.mid(10, 6));
        loader.Prioritize(paths.mid(13, 6));
        // The screens cover 10 to 15, 13 to 18 and 20 to 23. The first two overlap, and 0 to 9 and
        // 19 are in none; a total of exactly 24 shows that nothing was repeated or dropped.
        loader.Prioritize(paths.mid(20, 4));
        QTRY_COMPARE_WITH_TIMEOUT(loader.Outstanding(), 0, 30000);
        QCOMPARE(made.count(), 24);
        for (const QString& path : paths)
            QCOMPARE(loader.Find(path).state, ThumbnailLoader::State::Ready);
        // Rows on screen that no wish named are made all the same, and counted.
        ThumbnailLoader alone;
        // At 256 the cache holds nothing for these pictures yet, as the first loader worked at
        // 128.
        alone.SetPixels(256);
        QSignalSpy madeAlone(&alone, &ThumbnailLoader::made);
        alone.Prioritize(paths.mid(0, 3));
        QCOMPARE(alone.Outstanding(), 3);
        // Covers 2, 3 and 4 after 0, 1 and 2. Picture 2 is in both, so 5 signals are expected and
        // not 6.
        alone.Prioritize(paths.mid(2, 3));
        QTRY_COMPARE_WITH_TIMEOUT(alone.Outstanding(), 0, 30000);
        QCOMPARE(madeAlone.count(), 5);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included after it because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestThumbnailCache)
#include "tst_thumbnail_cache.moc"
