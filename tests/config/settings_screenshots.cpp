// Saves a picture of every page of the settings dialog, for looking at the
// layout headless: settings_screenshots <folder>.
#include "config/ProgramSettings.h"
#include "config/ui/Settings.h"

#include "shell/ProgramFonts.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>

int main(int argc, char **argv)
{
    kalvora::test::isolateUserFolders();
    QApplication application(argc, argv);
    QApplication::setFont(ProgramFont());
    // Falls back to the Adwaita icon theme when no theme, or only hicolor, is set, so the category
    // list has icons to draw.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));

    // Pictures go to the folder given as the first argument, or to the current folder if none is
    // given. mkpath also creates any missing parent folders.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    ProgramSettings settings(ProgramSettings::Environment{
        QStringLiteral("STUDIO1"), QCoreApplication::applicationDirPath() + QStringLiteral("/Languages/")});
    TFormSettings dialog(settings);
    dialog.show();
    // At the smallest size the window can be given.
    dialog.resize(dialog.minimumSizeHint().expandedTo(dialog.minimumSize()));
    // One name per category row, in row order: entry n of this list names the picture of row n.
    const QStringList names{QStringLiteral("mysql"),     QStringLiteral("datafolder"), QStringLiteral("studio"),
                            QStringLiteral("dialogs"),   QStringLiteral("currency"),   QStringLiteral("thumbnails"),
                            QStringLiteral("printing"),  QStringLiteral("notices")};
    for (int entry = 0; entry < names.size(); ++entry) {
        dialog.JvImageListBoxCategories->setCurrentRow(entry);
        // Lets the page switch and its layout finish before the dialog is grabbed.
        QApplication::processEvents();
        dialog.grab().save(folder + QStringLiteral("/settings-") + names.at(entry) + QStringLiteral(".png"));
    }
    return 0;
}
