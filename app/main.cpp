#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta Free Video Converter"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orvanta Free Video Converter"));
    window.setMinimumSize(880, 600);
    window.show();
    return app.exec();
}
