// The floor for a Qt Widgets program: one empty window, started and shown as the desktop program's
// main window is.
#include "QuitWhenShown.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    QuitWhenShown(window);
    window.show();
    return app.exec();
}
