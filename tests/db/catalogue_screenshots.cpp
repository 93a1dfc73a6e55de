// Saves pictures of the two catalogue editors at their smallest size and of
// the item dialogs, for looking at the layout: catalogue_screenshots <folder>.
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseCreation.h"
#include "db/server/ServerInstances.h"
#include "db/ui/EditItemTypes.h"
#include "db/ui/ExpenditureEditItemTypes.h"
#include "db/ui/ItemDialogs.h"
#include "shell/ModalDialogs.h"
#include "shell/ProgramFonts.h"
#include "shell/ProgramIcons.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>

namespace {

void save(QWidget &widget, const QString &fileName)
{
    // Pending events are handled first, so the resize, selection or show just made is laid out and
    // painted before the grab.
    QApplication::processEvents();
    widget.grab().save(fileName);
}

} // namespace

int main(int argc, char **argv)
{
    kalvora::test::isolateUserFolders();
    QApplication application(argc, argv);
    QApplication::setFont(ProgramFont());
    ChooseIconTheme();
    // Without an argument the pictures go to the current folder; mkpath also creates any missing
    // parent folders.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    // The editors work on a database, so one is created on the default instance under the
    // settings' database name before they are built.
    EnsureDefaultInstance();
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    DatabaseHolder holder(settings);
    CreateProgramDatabase(holder, settings.databaseName(), QDir::homePath() + QStringLiteral("/db.mdf"), 5);

    TFormEditItemTypes items(settings);
    items.show();
    items.ButtonAddTaviskItems->click();
    // Shrinks after the items are added, so the picture shows the tightest layout with rows in it.
    items.resize(items.minimumSize());
    items.ListViewItemTypes->selectRow(2);
    save(items, folder + QStringLiteral("/edit-item-types-minimum.png"));
    items.resize(700, 560);
    save(items, folder + QStringLiteral("/edit-item-types-wide.png"));

    // The item dialogs as the editors fill them.
    ModalDialogs::setHandler([&](const ModalDialogRequest &request) {
        // Each modal dialog the editors ask for is shown, saved and hidden instead of run. Its
        // file name ends in "-expenditure" when its EditCode field is hidden. Returning Rejected
        // lets the editor go on as if the dialog was cancelled.
        request.dialog->show();
        save(*request.dialog, folder + QLatin1Char('/') + request.dialog->objectName() +
                                   (request.dialog->findChild<QWidget *>(QStringLiteral("EditCode"))->isVisible()
                                        ? QStringLiteral(".png")
                                        : QStringLiteral("-expenditure.png")));
        request.dialog->hide();
        return int(QDialog::Rejected);
    });
    // Edit runs with row 2 selected, then Add with no selection, so the handler saves the dialog
    // in both states.
    items.ButtonEdit->click();
    items.ListViewItemTypes->clearSelection();
    items.ButtonAdd->click();

    TFormExpenditureEditItemTypes expenditures(settings);
    expenditures.show();
    expenditures.ButtonAddTaviskItems->click();
    expenditures.resize(expenditures.minimumSize());
    save(expenditures, folder + QStringLiteral("/edit-expenditure-item-types-minimum.png"));
    // Add is pressed with the first row selected, so the expenditure item dialog goes through the
    // same handler.
    expenditures.ListViewItemTypes->selectRow(0);
    expenditures.ButtonAdd->click();
    return 0;
}
