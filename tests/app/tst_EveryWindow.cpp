#include "EveryWindow.h"
#include "ScriptedDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

#include "content/ui/View.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QComboBox>
#include <QAbstractButton>
#include <QFontDatabase>
#include <QLabel>
#include <QtTest>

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
        // A combo box's list has the focus while it is open.
        if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->isVisible())
            controls.append(combo->view());
    }
    return controls;
}

// Makes the window named by the current row and shows it; null when it was
// not made or not shown.
QWidget *showWindowOfRow(EveryWindow &windows)
{
    QFETCH(QString, window);
    QWidget *shown = windows.make(window);
    if (!shown)
        return nullptr;
    shown->show();
    return QTest::qWaitForWindowExposed(shown) ? shown : nullptr;
}

void addWindowRows()
{
    QTest::addColumn<QString>("window");
    for (const auto &[name, maker] : EveryWindow::all())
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
    void noWrappedTextIsCut_data() { addWindowRows(); }
    void noWrappedTextIsCut();
    void interfaceUsesTheDesktopFont();

private:
    ScriptedMessageBoxes m_boxes;
    ScriptedDialogs m_dialogs;
};

void EveryWindowTest::fitsTheScreen()
{
    EveryWindow windows;
    QWidget *shown = showWindowOfRow(windows);
    QVERIFY2(shown, "the window was not made or not shown");
    const QSize least = shown->minimumSize().expandedTo(shown->minimumSizeHint());
    for (const Usable &usable : usableAreas) {
        QVERIFY2(least.width() <= usable.area.width() && least.height() <= usable.area.height(),
                 qPrintable(u"%1 x %2 does not fit %3"_s.arg(least.width()).arg(least.height()).arg(
                     QLatin1String(usable.screen))));
    }
}

void EveryWindowTest::everyControlIsNamed()
{
    EveryWindow windows;
    QWidget *shown = showWindowOfRow(windows);
    QVERIFY2(shown, "the window was not made or not shown");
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

// A label that wraps its text is given the height its lines need in the
// window's font, whatever the length of the text.
void EveryWindowTest::noWrappedTextIsCut()
{
    EveryWindow windows;
    QWidget *shown = showWindowOfRow(windows);
    QVERIFY2(shown, "the window was not made or not shown");
    QStringList cut;
    for (QLabel *label : shown->findChildren<QLabel *>()) {
        if (!label->isVisible() || !label->wordWrap() || label->text().isEmpty())
            continue;
        const int needed = label->heightForWidth(label->width());
        if (label->height() < needed)
            cut.append(describe(label) + u" %1 of %2 px high"_s.arg(label->height()).arg(needed));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(u"cut: "_s + cut.join(u", "_s)));
}

// The interface speaks in the desktop's own font and size, so that it
// follows the user's choice of text size; the frames are its bold face.
void EveryWindowTest::interfaceUsesTheDesktopFont()
{
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    EveryWindow windows;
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
