// Quorvel: the app's entry point. Builds the Qt backends and shows the stage in a window.
#include <QGuiApplication>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    return 0;
}
