#include "AlbumoraApp.h"
#include "EngineSurface.h"
#include "ProcessSignals.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <unistd.h>

int main(int argc, char* argv[]) {
    // Before anything writes: a file-size limit makes a write fail, not the program end.
    IgnoreFileSizeSignal();
    // The browser engine refuses to start as root with its sandbox on.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The browser engine's own log is internal chatter (graphics set-up retried and the like);
    // only its fatal errors reach the terminal, unless the user asks for more.
    QByteArray engineFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!engineFlags.contains("--log-level"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", engineFlags + " --log-level=3");
    // The browser engine describes its set-up on every start; warnings and errors still show.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false"));
    ChooseEngineDrawing();
    QApplication qapp(argc, argv);
    EngineDrawingSetUp();
    QApplication::setApplicationName(QStringLiteral("Albumora"));
    QApplication::setOrganizationName(QStringLiteral("Korvanel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/albumora.png")));

    CAlbumoraApp app;
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!app.InitInstance(args))
        return app.Ending() ? app.EndCode() : 1;
    int rc = QApplication::exec();
    int exitCode = app.ExitInstance();
    return rc ? rc : exitCode;
}
