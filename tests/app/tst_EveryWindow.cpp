#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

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
#include "reports/ui/OutputOptions.h"
#include "shell/AboutBox.h"
#include "shell/DialogStartupError.h"
#include "shell/NoticeDialog.h"
#include "shell/ProgressWindowForm.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QFontDatabase>
#include <QListWidget>
#include <QStackedWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A screen's usable area: the screen less its panel, and less the title bar
// the window manager puts above the window.
struct Usable {
    const char *screen;
    QSize area;
};
constexpr int titleBarHeight = 30;
const Usable usableAreas[] = {
    // 1366 x 768 with a 68-pixel panel, and 1280 x 720 (also 2560 x 1440
    // at twice the scale) with a 32-pixel panel.
    {"1366x768 with a panel", QSize(1366, 700 - titleBarHeight)},
    {"1280x720 with a panel", QSize(1280, 688 - titleBarHeight)},
};

// Every window the program shows: the main window once per page, the
// settings dialog once per settings page, and every dialog.
class Windows {
public:
    using Maker = std::function<QWidget *(Windows &)>;

    static const QList<std::pair<QString, Maker>> &all()
    {
        static const QList<std::pair<QString, Maker>> makers = build();
        return makers;
    }

    ~Windows()
    {
        // The dialogs are children of the main window.
        delete m_main;
    }

    QWidget *make(const QString &name)
    {
        for (const auto &[windowName, maker] : all()) {
            if (windowName == name)
                return maker(*this);
        }
        return nullptr;
    }

private:
    TFormMain &main()
    {
        if (!m_main)
            m_main = new TFormMain(m_settings);
        return *m_main;
    }
    template <typename Dialog, typename... Arguments>
    QWidget *dialog(Arguments &&...arguments)
    {
        return new Dialog(std::forward<Arguments>(arguments)..., &main());
    }

    static QList<std::pair<QString, Maker>> build()
    {
        QList<std::pair<QString, Maker>> makers;
        const QStringList pages{u"Customers"_s, u"Orders"_s, u"Invoices"_s, u"Order Content Manager"_s,
                                u"Expenditure"_s, u"Reporting"_s, u"Charts"_s};
        for (int index = 0; index < pages.size(); ++index) {
            makers.append({u"main window, "_s + pages.at(index), [index](Windows &windows) -> QWidget * {
                               TFormMain &main = windows.main();
                               // The content page in front without an order,
                               // which its button would ask for first.
                               main.findChild<QStackedWidget *>(u"PanelPages"_s)
                                   ->setCurrentWidget(main.page(main.pageIds().at(index)));
                               return &main;
                           }});
        }
        for (int index = 0; index < 8; ++index) {
            makers.append({u"settings, page "_s + QString::number(index + 1), [index](Windows &windows) -> QWidget * {
                               auto *settings = new TFormSettings(windows.m_settings, &windows.main());
                               settings->JvImageListBoxCategories->setCurrentRow(index);
                               return settings;
                           }});
        }
        makers.append({u"create database"_s, [](Windows &w) { return w.dialog<TFormCreateDatabase>(w.m_settings); }});
        makers.append({u"item types"_s, [](Windows &w) { return w.dialog<TFormEditItemTypes>(w.m_settings); }});
        makers.append({u"expenditure item types"_s,
                       [](Windows &w) { return w.dialog<TFormExpenditureEditItemTypes>(w.m_settings); }});
        makers.append({u"add item"_s, [](Windows &w) { return w.dialog<TFormAddNewItem>(); }});
        makers.append({u"edit item"_s, [](Windows &w) { return w.dialog<TFormEditItem>(); }});
        makers.append({u"multiple customers"_s, [](Windows &w) { return w.dialog<TFormMultipleCustomerMatch>(); }});
        makers.append({u"add category"_s, [](Windows &w) {
                           return w.dialog<TFormContentCategoryAdd>(static_cast<ContentCategorySuggestions *>(nullptr));
                       }});
        makers.append({u"choose category"_s, [](Windows &w) { return w.dialog<TFormContentCategorySelect>(); }});
        makers.append({u"open with"_s, [](Windows &w) {
                           const QList<DesktopApplication> programs{
                               {u"viewer.desktop"_s, u"Picture Viewer"_s, u"viewer %f"_s, QString(), QString()},
                               {u"editor.desktop"_s, u"Picture Editor"_s, u"editor %f"_s, QString(), QString()}};
                           return w.dialog<OpenWithDialog>(u"/tmp/photo 1.jpg"_s, programs);
                       }});
        makers.append({u"viewer"_s, [](Windows &w) { return w.dialog<TFormView>(); }});
        makers.append({u"output options"_s, [](Windows &w) {
                           const ReportPrinters printers{{u"Front Desk"_s, u"Studio Colour Laser"_s}, u"Front Desk"_s,
                                                         QString()};
                           return w.dialog<TFormOutputOptions>(printers, ReportOutputChoice{});
                       }});
        makers.append({u"report status"_s, [](Windows &w) { return w.dialog<TFormReportStatus>(); }});
        makers.append({u"error"_s, [](Windows &w) { return w.dialog<TFormDialogError>(); }});
        makers.append({u"success"_s, [](Windows &w) { return w.dialog<TFormDialogSuccess>(); }});
        makers.append({u"start-up error"_s, [](Windows &w) { return w.dialog<TFormErrorDialogStartup>(); }});
        makers.append({u"progress"_s, [](Windows &w) { return w.dialog<TFormProgress>(); }});
        makers.append({u"about"_s, [](Windows &w) { return w.dialog<TFormAbout>(); }});
        return makers;
    }

    ProgramSettings m_settings{ProgramSettings::Environment{u"STUDIO1"_s, QString()}};
    TFormMain *m_main = nullptr;
};

QString describe(const QWidget *widget)
{
    QString path = QLatin1String(widget->metaObject()->className()) + u' ' + widget->objectName();
    for (const QWidget *parent = widget->parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget()) {
        if (!parent->objectName().isEmpty()) {
            path += u" in "_s + parent->objectName();
            break;
        }
    }
    return path;
}

// The controls that Tab or a click can put the focus on, as the window
// shows them now.
QList<QWidget *> focusableControls(QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() == window && widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus)
            && !widget->focusProxy())
            controls.append(widget);
    }
    return controls;
}

void addWindowRows()
{
    QTest::addColumn<QString>("window");
    for (const auto &[name, maker] : Windows::all())
        QTest::newRow(qPrintable(name)) << name;
}

} // namespace

class EveryWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fitsTheScreen_data() { addWindowRows(); }
    void fitsTheScreen();
    void everyControlIsNamed_data() { addWindowRows(); }
    void everyControlIsNamed();
    void interfaceUsesTheDesktopFont();

private:
    ScriptedMessageBoxes m_boxes;
    ScriptedDialogs m_dialogs;
};

void EveryWindowTest::fitsTheScreen()
{
    QFETCH(QString, window);
    Windows windows;
    QWidget *shown = windows.make(window);
    QVERIFY(shown);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QSize least = shown->minimumSize().expandedTo(shown->minimumSizeHint());
    for (const Usable &usable : usableAreas) {
        QVERIFY2(least.width() <= usable.area.width() && least.height() <= usable.area.height(),
                 qPrintable(u"%1 x %2 does not fit %3"_s.arg(least.width()).arg(least.height()).arg(
                     QLatin1String(usable.screen))));
    }
}

void EveryWindowTest::everyControlIsNamed()
{
    QFETCH(QString, window);
    Windows windows;
    QWidget *shown = windows.make(window);
    QVERIFY(shown);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QList<QWidget *> controls = focusableControls(shown);
    // The viewer is all picture, worked by keys and the mouse alone.
    QVERIFY(!controls.isEmpty() || qobject_cast<TFormView *>(shown));
    QStringList unnamed;
    for (QWidget *control : controls) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(accessible, qPrintable(describe(control)));
        const QString name = accessible->text(QAccessible::Name);
        if (name.trimmed().isEmpty())
            unnamed.append(describe(control));
        else if (name != name.trimmed())
            unnamed.append(describe(control) + u" padded as \""_s + name + u'"');
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(u"without a proper name: "_s + unnamed.join(u", "_s)));
}

// The interface speaks in the desktop's own font and size, so that it
// follows the user's choice of text size; the frames are its bold face.
void EveryWindowTest::interfaceUsesTheDesktopFont()
{
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    Windows windows;
    auto *main = static_cast<TFormMain *>(windows.make(u"main window, Order Content Manager"_s));
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QStringList others;
    for (const QWidget *widget : main->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        const QFont font = widget->font();
        if (font.family() != desktop.family() || font.pointSizeF() != desktop.pointSizeF())
            others.append(describe(widget) + u": "_s + font.family() + u' ' + QString::number(font.pointSizeF()));
    }
    QVERIFY2(others.isEmpty(), qPrintable(others.join(u", "_s)));
    QVERIFY(QFontInfo(main->page(PageId::ContentManager)->font()).bold());
}

KALVORA_TEST_MAIN(EveryWindowTest)
#include "tst_EveryWindow.moc"
