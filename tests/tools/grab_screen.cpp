// Saves a picture of the whole X screen, for looking at the program under
// Xvfb and a window manager:  DISPLAY=:N grab_screen shot.png
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const QString fileName = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screen.png");
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
    if (picture.isNull() || !picture.save(fileName)) {
        std::fprintf(stderr, "could not grab the screen into %s\n", qPrintable(fileName));
        return 1;
    }
    return 0;
}
