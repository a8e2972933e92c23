/*
 * Builds a MIME package, a desktop entry and two icon sizes in memory and writes each under the
 * user's data folder only when the bytes on disk differ. RegisterDocumentType takes these steps in
 * turn, with WriteIfChanged deciding for each file. A newly written package or entry is followed
 * by the database tool for its folder, if that tool is installed. Nothing is kept between calls,
 * so the files on disk are the only state.
 */
#include "DesktopIntegration.h"

#include "SafeFile.h"
#include "Shell.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

namespace {

// The MIME package in RegisterDocumentType spells this type out again; change both together, or
// the desktop entry claims a type that the package does not define.
const char kMimeType[] = "application/x-albumora";

// Writes the bytes unless the file already holds exactly them.
bool WriteIfChanged(const QString& path, const QByteArray& bytes) {
    QFile current(path);
    // A missing or unreadable file fails to open and so counts as different.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return false;
    current.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return bool(safefile::Write(QFile::encodeName(path).toStdString(),
                                std::string_view(bytes.constData(), std::size_t(bytes.size()))));
}

QByteArray PngBytes(const QString& resource, int size) {
    QImage image(resource);
    if (image.isNull())
        return {};
    if (image.width() != size)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Quotes an argument for the Exec key of a desktop entry: the quoting rule escapes \ " ` $
// with a backslash, "%" is doubled, and then the string rule doubles every backslash again.
QString DesktopQuote(const QString& s) {
    // A path /a$b becomes /a\$b in the loop and ends as "/a\\$b"; a single backslash ends as four,
    // and 50% as 50%%.
    QString q;
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
            c == QLatin1Char('$'))
            q += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            q += QLatin1Char('%');
        q += c;
    }
    // This has to follow the loop, so that the backslashes added there are doubled too.
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

void RunIfPresent(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (!exe.isEmpty())
        StartProcess(exe, args);
}

} // namespace

QString UserDataFolder() {
    QString dir = qEnvironmentVariable("XDG_DATA_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + QLatin1String("/.local/share");
    return dir;
}

bool RegisterDocumentType() {
    const QString data = UserDataFolder();
    const QString exe = QCoreApplication::applicationFilePath();

    const QByteArray mime =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-albumora\">\n"
        "    <comment>Albumora Document</comment>\n"
        "    <icon name=\"albumora\"/>\n"
        "    <glob pattern=\"*.abm\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";

    // Both values go in with one arg call, so a %2 inside the path is not taken for a place
    // marker; %f has no digit and stays for the desktop to fill in.
    const QByteArray desktop = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Albumora\n"
        "GenericName=Photo Album\n"
        "Comment=Keep photographs in an outline\n"
        "Exec=%1 %f\n"
        "Icon=albumora\n"
        "MimeType=%2;\n"
        "Categories=Graphics;Photography;\n"
        "Terminal=false\n").arg(DesktopQuote(exe), QLatin1String(kMimeType)).toUtf8();

    bool changed = false;
    if (WriteIfChanged(data + QLatin1String("/mime/packages/albumora.xml"), mime)) {
        changed = true;
        RunIfPresent(QStringLiteral("update-mime-database"), {data + QLatin1String("/mime")});
    }
    if (WriteIfChanged(data + QLatin1String("/applications/albumora.desktop"), desktop)) {
        changed = true;
        RunIfPresent(QStringLiteral("update-desktop-database"),
                     {data + QLatin1String("/applications")});
    }
    for (int size : {48, 256}) {
        // The image named for this size comes first, then the general one scaled to fit; with
        // neither, the size is skipped.
        QByteArray png = PngBytes(QStringLiteral(":/icons/albumora-%1.png").arg(size), size);
        if (png.isEmpty())
            png = PngBytes(QStringLiteral(":/icons/albumora.png"), size);
        if (!png.isEmpty() &&
            WriteIfChanged(data + QStringLiteral("/icons/hicolor/%1x%1/apps/albumora.png").arg(size),
                           png))
            changed = true;
    }
    return changed;
}
