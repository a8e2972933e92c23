// The floors of an empty start without the browser engine: a bare Qt Widgets main window with a
// menu bar, a status bar and an empty tree, shown at once (bench/start_window.sh). With "gl",
// the window is made as the program makes its own, ready for the engine's drawing: a shared
// graphics context and a hidden scene widget, so it stands for the graphics set-up alone.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QQuickWidget>
#include <QStatusBar>
#include <QTreeView>
#include <cstring>

int main(int argc, char* argv[]) {
    const bool gl = argc > 1 && std::strcmp(argv[1], "gl") == 0;
    if (gl)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor - Widgets"));
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.setCentralWidget(new QTreeView);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    if (gl)
        (new QQuickWidget(&window))->hide();
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
