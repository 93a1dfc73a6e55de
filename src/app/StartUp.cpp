/*
 * Builds the program's windows and wires them together. ProgramWindows creates the settings, the
 * main window, the settings dialog, both catalogue editors and the invoice print run. It then
 * connects the main window's request signals to these dialogs and hands the pages the lists they
 * read. The order of the constructor matters: the print run and the catalogue pages take the
 * editors' item lists, so the editors are created before them. The destructor waits for the
 * automatic backup before the main window is destroyed.
 */
#include "StartUp.h"

#include "Main.h"
#include "config/ProgramSettings.h"
#include "config/ui/Settings.h"
#include "content/ui/ContentManagerPage.h"
#include "db/DatabaseAccess.h"
#include "db/server/ServerInstances.h"
#include "db/ui/CreateDatabase.h"
#include "db/ui/DatabaseBusyCursor.h"
#include "db/ui/EditItemTypes.h"
#include "db/ui/ExpenditureEditItemTypes.h"
#include "pages/CustomersPage.h"
#include "pages/InvoicesPage.h"
#include "pages/OrdersPage.h"
#include "pages/ExpenditurePage.h"
#include "reports/ui/InvoicePrintRun.h"
#include "reports/ui/ReportingPage.h"
#include "shell/DialogStartupError.h"
#include "shell/ModalDialogs.h"
#include "shell/ProgramFiles.h"
#include "shell/ProgramIcons.h"
#include "shell/ProgressWindowForm.h"


using namespace Qt::Literals::StringLiterals;

ProgramWindows::ProgramWindows()
{
    ChooseIconTheme();
    ShowDatabaseWorkWithBusyCursor();
    EnsureDefaultInstance();
    // The settings are made before the main window and the dialogs, which all hold them by
    // reference.
    m_settings = std::make_unique<ProgramSettings>();
    m_main = std::make_unique<TFormMain>(*m_settings);
    m_settingsDialog = new TFormSettings(*m_settings, m_main.get());
    connectSettingsDialog();
    // The Orders page gets the VAT and payment mode lists once here. Later copies follow the
    // settings dialog's confirm or cancel.
    m_main->CopySettingsLists();
    CreateFormProgress();
    createItemTypesEditor();
    createExpenditureItemTypesEditor();
    connectCataloguePages();
    connectInvoicePrinting();
    createContentCategorySelect();
    startAutomaticBackup();
}

// "Print" on the Orders page and "Print Storno Invoice" on the Invoices
// page run the invoice print run; the Invoices page's look-ups show the
// customer or the order on their pages.
void ProgramWindows::connectInvoicePrinting()
{
    m_invoicePrintRun = std::make_unique<InvoicePrintRun>(*m_settings);
    // The print run reads the editor's list in place, so this must run after
    // createItemTypesEditor.
    m_invoicePrintRun->setItemCatalogue(&m_itemTypesEditor->items());
    auto *orders = static_cast<OrdersPage *>(m_main->page(PageId::Orders));
    auto *invoices = static_cast<InvoicesPage *>(m_main->page(PageId::Invoices));
    auto *customers = static_cast<CustomersPage *>(m_main->page(PageId::Customers));
    QObject::connect(orders, &OrdersPage::printInvoiceRequested, orders,
                     [this, orders](qint32 orderId) { m_invoicePrintRun->printNormalInvoice(orders, orderId); });
    invoices->setStornoPrinting(
        [this, invoices](qint32 cancelled) { m_invoicePrintRun->printStornoInvoice(invoices, cancelled); });
    invoices->setInvoiceEmailing(
        [this, invoices](qint32 number) { m_invoicePrintRun->emailInvoice(invoices, number); });
    invoices->setCustomerLookUp([customers](const QString &idText) { return customers->LookUpCustomer(idText); });
    // When the Orders page cannot find the order, false is returned and the current page stays in
    // front. Otherwise the Orders page is brought to the front.
    invoices->setOrderLookUp([this, orders](qint32 orderId) {
        if (!orders->lookUpOrder(orderId))
            return false;
        m_main->showPage(PageId::Orders);
        return true;
    });
}

// FormContentCategorySelect, kept by the content page. OK in the settings
// dialog gives the page new thumbnails and lists its order again.
void ProgramWindows::createContentCategorySelect()
{
    auto *content = static_cast<ContentManagerPage *>(m_main->page(PageId::ContentManager));
    content->CreateFormContentCategorySelect();
    QObject::connect(m_main.get(), &TFormMain::contentThumbnailsRebuildRequested, content,
                     &ContentManagerPage::SettingsConfirmed);
}

void ProgramWindows::connectSettingsDialog()
{
    TFormMain *main = m_main.get();
    // Every connection uses the main window as its context object, so Qt drops it when the main
    // window is destroyed.
    QObject::connect(main, &TFormMain::settingsRequested, main, [this] { showSettingsDialog(); });
    QObject::connect(main, &TFormMain::createDatabaseRequested, main, [this] { showCreateDatabaseDialog(); });
    QObject::connect(main, &TFormMain::backUpDatabaseRequested, main, [this] { backUpDatabase(); });
    QObject::connect(main, &TFormMain::restoreDatabaseRequested, main, [this] { restoreDatabase(); });
    // The dialog's outcome reaches the pages through TFormMain, which re-emits it as the page
    // signals.
    QObject::connect(m_settingsDialog, &TFormSettings::settingsConfirmed, main, &TFormMain::SettingsConfirmed);
    QObject::connect(m_settingsDialog, &TFormSettings::settingsCancelled, main, &TFormMain::SettingsCancelled);
    QObject::connect(m_settingsDialog, &TFormSettings::createDatabaseRequested, main,
                     [this] { showCreateDatabaseDialog(); });
}

// The price list's first reading: where a missing or unreachable database
// shows itself at start. The editor then starts with an empty list.
void ProgramWindows::createItemTypesEditor()
{
    m_itemTypesEditor = new TFormEditItemTypes(*m_settings, m_main.get());
    // The Orders page's item list mirrors the editor's price list.
    static_cast<OrdersPage *>(m_main->page(PageId::Orders))->setItemCatalogue(&m_itemTypesEditor->items());
    QObject::connect(m_main.get(), &TFormMain::editItemTypesRequested, m_main.get(),
                     [this] { showItemTypesEditor(); });
    // Only DatabaseError is caught here. The startup error dialog then offers help, the SQL
    // settings or database creation.
    try {
        m_itemTypesEditor->ReloadItems();
    } catch (const DatabaseError &error) {
        ShowStartupError(error.message());
    }
}

void ProgramWindows::createExpenditureItemTypesEditor()
{
    m_expenditureItemTypesEditor = new TFormExpenditureEditItemTypes(*m_settings, m_main.get());
    QObject::connect(m_main.get(), &TFormMain::editExpenditureItemTypesRequested, m_main.get(),
                     [this] { showExpenditureItemTypesEditor(); });
    // Unlike the item types, a failure here is not shown to the user.
    try {
        m_expenditureItemTypesEditor->ReloadItems();
    } catch (const DatabaseError &) {
        // Silent; the list stays empty and is read again when the editor is shown.
    }
}

// The Expenditure page offers the expenditure items in memory, and the
// reports name their rows after both catalogues' lists.
void ProgramWindows::connectCataloguePages()
{
    auto *expenditure = static_cast<ExpenditurePage *>(m_main->page(PageId::Expenditure));
    expenditure->setExpenditureItemCatalogue(&m_expenditureItemTypesEditor->items());
    QObject::connect(m_main.get(), &TFormMain::expenditureItemTypesChanged, expenditure,
                     &ExpenditurePage::ReloadExpenditureItemTypes);
    auto *reporting = static_cast<ReportingPage *>(m_main->page(PageId::Reporting));
    // Called with a report kind. Ordered items take the item type list and every other kind takes
    // the expenditure items. The list is built anew from memory on each call.
    reporting->setCatalogueSource([this](ReportKind kind) {
        QList<ReportCatalogueItem> items;
        if (kind == ReportKind::OrderedItems) {
            for (const ItemTypeRow &row : m_itemTypesEditor->items().rows())
                items.append({row.ItemID, row.Name});
        } else {
            for (const ExpenditureItemRow &row : m_expenditureItemTypesEditor->items().rows())
                items.append({row.ItemID, row.Name});
        }
        return items;
    });
}

void ProgramWindows::showItemTypesEditor()
{
    // exec's result is not looked at, so the Orders page refills its list whatever button closed
    // the editor.
    ModalDialogs::exec(*m_itemTypesEditor);
    m_main->ReloadItemTypes();
}

void ProgramWindows::showExpenditureItemTypesEditor()
{
    ModalDialogs::exec(*m_expenditureItemTypesEditor);
    m_main->ReloadExpenditureItemTypes();
}

ProgramWindows::~ProgramWindows()
{
    // Waits for the automatic backup to finish before deleting it. The main window is then
    // destroyed before StopShowingDatabaseWork runs.
    if (m_automaticBackup) {
        m_automaticBackup->wait();
        delete m_automaticBackup;
    }
    m_main.reset();
    StopShowingDatabaseWork();
}

void ProgramWindows::showMainWindow()
{
    m_main->show();
}

void ProgramWindows::showSettingsDialog()
{
    ModalDialogs::exec(*m_settingsDialog);
}

void ProgramWindows::showCreateDatabaseDialog()
{
    // Created on first use. Later calls reuse the same dialog and its single connection.
    if (!m_createDatabase) {
        m_createDatabase = new TFormCreateDatabase(*m_settings, m_main.get());
        QObject::connect(m_createDatabase, &TFormCreateDatabase::databaseChosen, m_main.get(),
                         [this](const QString &name) { useNewDatabase(name); });
    }
    ModalDialogs::exec(*m_createDatabase);
}

// The new database's reference lists are empty, so the lists in memory are
// kept and stored into it by the save.
void ProgramWindows::useNewDatabase(const QString &name)
{
    m_settings->setDatabaseName(name);
    // Saved through the settings dialog directly, without showing it.
    m_settingsDialog->SaveSettings();
}

void ProgramWindows::ShowStartupError(const QString &message)
{
    TFormErrorDialogStartup::Choice choice = TFormErrorDialogStartup::Choice::None;
    {
        TFormErrorDialogStartup dialog;
        dialog.setErrorMessage(message + u"."_s);
        dialog.setDataFolder(m_settings->dataFolder());
        ModalDialogs::exec(dialog);
        choice = dialog.choice();
    }
    switch (choice) {
    case TFormErrorDialogStartup::Choice::DatabaseHelp:
        OpenHelpPage(m_main.get(), u"database"_s);
        break;
    case TFormErrorDialogStartup::Choice::OpenSqlSettings:
        showSettingsDialog();
        break;
    case TFormErrorDialogStartup::Choice::CreateDatabase:
        showCreateDatabaseDialog();
        break;
    case TFormErrorDialogStartup::Choice::None:
        break;
    }
}
