// The floor of an empty start without the browser engine: a bare Qt Widgets main window with a
// menu bar, a status bar and an empty tree, shown at once (bench/start_window.sh).
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeView>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor - Widgets"));
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.setCentralWidget(new QTreeView);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
