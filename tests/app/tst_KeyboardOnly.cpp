#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

#include "app/Main.h"
#include "app/StartUp.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/ItemTypeCatalogue.h"
#include "db/QueryResult.h"
#include "db/server/ServerInstances.h"
#include "pages/CustomersPage.h"
#include "pages/OrdersPage.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), key, modifiers);
}

void type(const QString &text)
{
    QTest::keyClicks(focused(), text);
}

// Tab until the focus is on `control`; false when a round of the window's
// controls does not reach it.
bool tabTo(const QWidget *control)
{
    for (int step = 0; step < 120 && focused() != control; ++step)
        press(Qt::Key_Tab);
    return focused() == control;
}

QStringList rowsOf(DatabaseHolder &holder, const QStringList &query, const QStringList &columns)
{
    QStringList rows;
    QueryResult result = OpenQuery(holder, query);
    for (result.first(); !result.eof(); result.next()) {
        QStringList fields;
        for (const QString &column : columns)
            fields.append(result.field(column).asText());
        rows.append(fields.join(u'|'));
    }
    return rows;
}

} // namespace

// The program from its start worked with the keyboard alone: every key goes
// to the control that has the focus, as the user's keyboard sends it.
class KeyboardOnlyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyPageAndACustomersOrderLine();

private:
    ProgramSettings m_settings;
    std::unique_ptr<DatabaseHolder> m_holder;
};

// The program's database with a price list of two items.
void KeyboardOnlyTest::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(EnsureDefaultInstance());
    m_holder = std::make_unique<DatabaseHolder>(m_settings);
    const QString name = m_settings.databaseName();
    CreateProgramDatabase(*m_holder, name, DefaultDataFolder() + name + u".mdf"_s, 5);
    ItemTypeCatalogue catalogue(*m_holder);
    QVERIFY(catalogue.ListAddItem(11, u"Photo 10 x 15"_s, u"piece"_s, 2.5, 0, QString()));
    QVERIFY(catalogue.ListAddItem(12, u"Album"_s, u"piece"_s, 40, 0, QString()));
    catalogue.save();
}

void KeyboardOnlyTest::everyPageAndACustomersOrderLine()
{
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    ProgramWindows windows;
    windows.showMainWindow();
    TFormMain &main = windows.mainWindow();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    auto *customers = static_cast<CustomersPage *>(main.page(PageId::Customers));
    auto *orders = static_cast<OrdersPage *>(main.page(PageId::Orders));

    // The Customers page starts in front, the focus on its first box.
    QCOMPARE(main.currentPage(), PageId::Customers);
    QVERIFY(focused() && customers->isAncestorOf(focused()));

    // Every page but the content page, which wants an order first.
    const QList<std::pair<Qt::Key, PageId>> pageKeys{{Qt::Key_2, PageId::Orders},   {Qt::Key_3, PageId::Invoices},
                                                     {Qt::Key_5, PageId::Expenditure}, {Qt::Key_6, PageId::Reporting},
                                                     {Qt::Key_7, PageId::Charts},   {Qt::Key_1, PageId::Customers}};
    for (const auto &[key, page] : pageKeys) {
        press(key, Qt::ControlModifier);
        QCOMPARE(main.currentPage(), page);
        // The page's first control takes the focus, so the next key works there.
        QVERIFY2(focused() && main.page(page)->isAncestorOf(focused()), qPrintable(QString::number(int(page))));
    }

    // A new customer: the name typed (Delete in the box deletes a letter and
    // nothing else), then the desktop's key for New adds it.
    QVERIFY(tabTo(customers->EditCustomerName));
    type(u"Anna Kovacsx"_s);
    press(Qt::Key_Left);
    press(Qt::Key_Delete);
    QCOMPARE(customers->EditCustomerName->text(), u"Anna Kovacs"_s);
    QVERIFY(boxes.requests().isEmpty());
    QVERIFY(customers->ToolButtonCustomersAdd->toolTip().endsWith(u" (Ctrl+N)"_s));
    press(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(rowsOf(*m_holder, {u"SELECT * FROM Customers"_s}, {u"Name"_s}), QStringList{u"Anna Kovacs"_s});

    // Her order on the Orders page, then a line of two albums.
    press(Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(orders->EditOrdersCustomerName->text(), u"Anna Kovacs"_s);
    press(Qt::Key_N, Qt::ControlModifier);
    const QStringList stored = rowsOf(*m_holder, {u"SELECT * FROM Orders"_s}, {u"OrderID"_s});
    QCOMPARE(stored.size(), 1);
    QCOMPARE(orders->selectedOrderId(), std::optional<qint32>(stored.first().toInt()));

    QVERIFY(tabTo(orders->ListBoxOrderDetailsItemType));
    press(Qt::Key_End);
    QCOMPARE(orders->ListBoxOrderDetailsItemType->currentItem()->text(), u"Album"_s);
    QVERIFY(tabTo(orders->SpinEditCustomersOrderDetailsQuantity));
    press(Qt::Key_A, Qt::ControlModifier);
    type(u"2"_s);
    press(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(rowsOf(*m_holder, {u"SELECT * FROM \"OrderDetails"_s + stored.first() + u"\""_s},
                    {u"Type"_s, u"Description"_s, u"Quantity"_s, u"Price"_s}),
             QStringList{u"12|Album|2|40"_s});

    // With the order selected, the content page comes too.
    press(Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(main.currentPage(), PageId::ContentManager);
    QVERIFY(boxes.requests().isEmpty());
    QVERIFY2(dialogs.unexpected().isEmpty(), qPrintable(dialogs.unexpected().join(u", "_s)));
    QVERIFY2(dialogs.errorTexts().isEmpty(), qPrintable(dialogs.errorTexts().join(u", "_s)));
}

KALVORA_TEST_MAIN(KeyboardOnlyTest)
#include "tst_KeyboardOnly.moc"
