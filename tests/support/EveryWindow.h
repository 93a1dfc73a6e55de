/*
 * Builds each window of the program by name, so a test can open them one at a time. A static
 * table, built once, pairs each name with a maker, and make() finds the name and runs its maker on
 * this object. The main window is made on first need and then shared: each page entry brings one
 * page to the front and returns that same window. Dialogs, including the settings dialog, are made
 * as its children, so deleting it in the destructor frees them too. All windows read the one
 * ProgramSettings this object holds.
 */
#pragma once

#include "app/Main.h"
#include "config/ProgramSettings.h"
#include "config/ui/Settings.h"
#include "content/ui/ContentCategoryAdd.h"
#include "content/ui/ContentCategorySelect.h"
#include "content/ui/OpenWith.h"
#include "content/ui/View.h"
#include "db/ui/CreateDatabase.h"
#include "db/ui/EditItemTypes.h"
#include "db/ui/ExpenditureEditItemTypes.h"
#include "db/ui/ItemDialogs.h"
#include "db/ui/MultipleCustomerMatch.h"
#include "db/ui/RestoreDatabase.h"
#include "reports/ui/OutputOptions.h"
#include "shell/AboutBox.h"
#include "shell/DialogStartupError.h"
#include "shell/NoticeDialog.h"
#include "shell/ProgressWindowForm.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>

#include <functional>

using namespace Qt::Literals::StringLiterals;

// Every window the program shows: the main window once per page, the
// settings dialog once per settings page, and every dialog.
class EveryWindow {
public:
    using Maker = std::function<QWidget *(EveryWindow &)>;

    // The table is a function-local static, so it is built on the first call and shared by every
    // EveryWindow. Its makers take the instance as an argument instead of capturing it, so the
    // shared table works for any instance.
    static const QList<std::pair<QString, Maker>> &all()
    {
        static const QList<std::pair<QString, Maker>> makers = build();
        return makers;
    }

    // If no window was ever made, m_main is still null and the delete does nothing.
    ~EveryWindow()
    {
        // The dialogs are children of the main window.
        delete m_main;
    }

    // Compares each name exactly, in table order, and returns nullptr for an unknown name. Each
    // call runs the maker again, so asking for a dialog twice makes two dialogs. Asking for two
    // main-window pages returns the same window, switched to the later page.
    QWidget *make(const QString &name)
    {
        for (const auto &[windowName, maker] : all()) {
            if (windowName == name)
                return maker(*this);
        }
        return nullptr;
    }

private:
    // The main window is made here on first use and never replaced, so all dialogs share one
    // parent.
    TFormMain &main()
    {
        if (!m_main)
            m_main = new TFormMain(m_settings);
        return *m_main;
    }
    // Forwards the given arguments unchanged and adds the main window as the last constructor
    // argument, the parent. That parent is what lets the destructor free the dialog.
    template <typename Dialog, typename... Arguments>
    QWidget *dialog(Arguments &&...arguments)
    {
        return new Dialog(std::forward<Arguments>(arguments)..., &main());
    }

    static QList<std::pair<QString, Maker>> build()
    {
        QList<std::pair<QString, Maker>> makers;
        // The order must match main.pageIds(), because entry i shows pageIds().at(i). For example,
        // index 3 ("Order Content Manager") shows the fourth page id.
        const QStringList pages{u"Customers"_s, u"Orders"_s, u"Invoices"_s, u"Order Content Manager"_s,
                                u"Expenditure"_s, u"Reporting"_s, u"Charts"_s};
        for (int index = 0; index < pages.size(); ++index) {
            makers.append({u"main window, "_s + pages.at(index), [index](EveryWindow &windows) -> QWidget * {
                               TFormMain &main = windows.main();
                               // The content page in front without an order,
                               // which its button would ask for first.
                               const PageId page = main.pageIds().at(index);
                               main.findChild<QStackedWidget *>(u"PanelPages"_s)->setCurrentWidget(main.page(page));
                               // Checks the page's button as well, so the button row agrees with
                               // the page that was set directly.
                               main.pageButton(page)->setChecked(true);
                               return &main;
                           }});
        }
        // There are eight settings pages. Row index of the category list is selected, so the names
        // run from "page 1" for row 0 to "page 8" for row 7.
        for (int index = 0; index < 8; ++index) {
            makers.append({u"settings, page "_s + QString::number(index + 1), [index](EveryWindow &windows) -> QWidget * {
                               // The settings dialog is parented to the main window, so it is
                               // freed with it, like the other dialogs.
                               auto *settings = new TFormSettings(windows.m_settings, &windows.main());
                               settings->JvImageListBoxCategories->setCurrentRow(index);
                               return settings;
                           }});
        }
        makers.append({u"create database"_s, [](EveryWindow &w) { return w.dialog<TFormCreateDatabase>(w.m_settings); }});
        makers.append({u"restore database"_s, [](EveryWindow &w) {
                           // A fixed header and backup file name give the restore dialog values to
                           // show. They are passed to the dialog as given.
                           const ServerBackup::Header header{u"1.0.0"_s, u"Embedded server"_s, u"KalvoraDatabase"_s,
                                                             u"2026-12-13T19:45:07"_s};
                           return w.dialog<TFormRestoreDatabase>(
                               u"/home/studio/Kalvora Data/Backups/KalvoraDatabase 2026-12-13.kvbackup"_s, header);
                       }});
        makers.append({u"item types"_s, [](EveryWindow &w) { return w.dialog<TFormEditItemTypes>(w.m_settings); }});
        makers.append({u"expenditure item types"_s,
                       [](EveryWindow &w) { return w.dialog<TFormExpenditureEditItemTypes>(w.m_settings); }});
        makers.append({u"add item"_s, [](EveryWindow &w) { return w.dialog<TFormAddNewItem>(); }});
        makers.append({u"edit item"_s, [](EveryWindow &w) { return w.dialog<TFormEditItem>(); }});
        makers.append({u"multiple customers"_s, [](EveryWindow &w) { return w.dialog<TFormMultipleCustomerMatch>(); }});
        makers.append({u"add category"_s, [](EveryWindow &w) {
                           // The cast gives the null argument the suggestions pointer type, so the
                           // forwarded argument has that type rather than std::nullptr_t. No
                           // suggestions are given.
                           return w.dialog<TFormContentCategoryAdd>(static_cast<ContentCategorySuggestions *>(nullptr));
                       }});
        makers.append({u"choose category"_s, [](EveryWindow &w) { return w.dialog<TFormContentCategorySelect>(); }});
        makers.append({u"open with"_s, [](EveryWindow &w) {
                           // Two sample programs, so the dialog's list has more than one entry to
                           // show.
                           const QList<DesktopApplication> programs{
                               {u"viewer.desktop"_s, u"Picture Viewer"_s, u"viewer %f"_s, QString(), QString()},
                               {u"editor.desktop"_s, u"Picture Editor"_s, u"editor %f"_s, QString(), QString()}};
                           return w.dialog<OpenWithDialog>(u"/tmp/photo 1.jpg"_s, programs);
                       }});
        makers.append({u"viewer"_s, [](EveryWindow &w) { return w.dialog<TFormView>(); }});
        makers.append({u"output options"_s, [](EveryWindow &w) {
                           // Two printer names, with the second field naming one of them.
                           const ReportPrinters printers{{u"Front Desk"_s, u"Studio Colour Laser"_s}, u"Front Desk"_s,
                                                         QString()};
                           return w.dialog<TFormOutputOptions>(printers, ReportOutputChoice{});
                       }});
        makers.append({u"report status"_s, [](EveryWindow &w) { return w.dialog<TFormReportStatus>(); }});
        makers.append({u"error"_s, [](EveryWindow &w) { return w.dialog<TFormDialogError>(); }});
        makers.append({u"success"_s, [](EveryWindow &w) { return w.dialog<TFormDialogSuccess>(); }});
        makers.append({u"start-up error"_s, [](EveryWindow &w) { return w.dialog<TFormErrorDialogStartup>(); }});
        makers.append({u"progress"_s, [](EveryWindow &w) { return w.dialog<TFormProgress>(); }});
        makers.append({u"about"_s, [](EveryWindow &w) { return w.dialog<TFormAbout>(); }});
        return makers;
    }

    // One settings object, built from a fixed Environment, shared by every window this object
    // makes.
    ProgramSettings m_settings{ProgramSettings::Environment{u"STUDIO1"_s, QString()}};
    // Owned here and null until main() first runs. Deleting it frees every dialog made with it as
    // parent.
    TFormMain *m_main = nullptr;
};

