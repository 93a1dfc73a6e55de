// Shows the main window on every page and every dialog in turn and saves a
// picture of the whole screen for each, for looking at them under Xvfb and
// a window manager:  look_every_window <folder>
#include "EveryWindow.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    kalvora::test::isolateUserFolders();
    QApplication application(argc, argv);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor"_s)
        QIcon::setThemeName(u"Adwaita"_s);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    QDir().mkpath(folder);
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    int number = 0;
    for (const auto &[name, maker] : EveryWindow::all()) {
        EveryWindow windows;
        QWidget *window = windows.make(name);
        if (qobject_cast<TFormMain *>(window))
            window->showMaximized();
        else
            window->show();
        QTest::qWait(700);
        QString file = name;
        file.replace(QRegularExpression(u"[^A-Za-z0-9]+"_s), u"-"_s);
        file = folder + u'/' + QString::number(++number).rightJustified(2, u'0') + u'-' + file.toLower() + u".png"_s;
        const bool saved = window->screen()->grabWindow(0).save(file);
        std::printf("%s %s  (window %d x %d, least %d x %d)\n", saved ? "saved" : "could not save", qPrintable(file),
                    window->width(), window->height(), window->minimumSizeHint().width(),
                    window->minimumSizeHint().height());
    }
    return 0;
}
