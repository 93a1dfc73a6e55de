#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

#include "app/Application.h"
#include "app/StartUp.h"
#include "shell/DialogStartupError.h"

#include <QSettings>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The launcher files of the source tree (desktop/), named by the test's
// environment.
QString desktopFiles()
{
    return qEnvironmentVariable("KALVORA_DESKTOP_FILES");
}

QString launcherFile()
{
    return desktopFiles() + u'/' + QGuiApplication::desktopFileName() + u".desktop"_s;
}

QImage committedIcon(int size)
{
    return QImage(u"%1/icons/hicolor/%2x%2/apps/%3.png"_s.arg(desktopFiles()).arg(size).arg(
                      QGuiApplication::desktopFileName()))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage shownIcon(const QWidget &window, int size)
{
    return window.windowIcon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The program as the desktop knows it: the launcher it belongs to, the
// window class the launcher names, and its own icon on every window.
class DesktopIdentityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowsBelongToTheLauncher();
    void everyWindowShowsTheProgramIcon_data();
    void everyWindowShowsTheProgramIcon();
};

void DesktopIdentityTest::windowsBelongToTheLauncher()
{
    QVERIFY2(QFileInfo::exists(launcherFile()), qPrintable(launcherFile()));
    QSettings launcher(launcherFile(), QSettings::IniFormat);
    launcher.beginGroup(u"Desktop Entry"_s);
    // X11 window managers match a window to its launcher by the class part
    // of WM_CLASS, which is the application name.
    QCOMPARE(launcher.value(u"StartupWMClass"_s).toString(), QCoreApplication::applicationName());
    QCOMPARE(launcher.value(u"Icon"_s).toString(), QGuiApplication::desktopFileName());
}

void DesktopIdentityTest::everyWindowShowsTheProgramIcon_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 32, 48, 256})
        QTest::addRow("%dpx", size) << size;
}

void DesktopIdentityTest::everyWindowShowsTheProgramIcon()
{
    QFETCH(int, size);
    const QImage expected = committedIcon(size);
    QVERIFY(!expected.isNull());

    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    QImage startupDialogIcon;
    dialogs.expect<TFormErrorDialogStartup>([&](TFormErrorDialogStartup &dialog) {
        startupDialogIcon = shownIcon(dialog, size);
        return int(QDialog::Rejected);
    });
    ProgramWindows windows; // no database yet: the start-up error dialog shows
    windows.showMainWindow();
    QCOMPARE(dialogs.shown(), QStringList{u"FormErrorDialogStartup"_s});
    QVERIFY(startupDialogIcon == expected);

    const QWidgetList windowsShown = QApplication::topLevelWidgets();
    QVERIFY(windowsShown.size() > 3);
    for (const QWidget *window : windowsShown)
        QVERIFY2(shownIcon(*window, size) == expected, qPrintable(window->objectName()));
}

int main(int argc, char *argv[])
{
    kalvora::test::isolateUserFolders();
    KalvoraApplication application(argc, argv);
    DesktopIdentityTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_DesktopIdentity.moc"
