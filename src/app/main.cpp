#include "AlbumoraApp.h"
#include "ProcessSignals.h"

#include <QApplication>
#include <QIcon>
#include <unistd.h>

int main(int argc, char* argv[]) {
    // Before anything writes: a file-size limit makes a write fail, not the program end.
    IgnoreFileSizeSignal();
    // The browser engine refuses to start as root with its sandbox on.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Albumora"));
    QApplication::setOrganizationName(QStringLiteral("Korvanel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/albumora.png")));

    CAlbumoraApp app;
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!app.InitInstance(args))
        return 1;
    int rc = QApplication::exec();
    int exitCode = app.ExitInstance();
    return rc ? rc : exitCode;
}
