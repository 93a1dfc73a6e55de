/*
 * Checks the edit snapshot and the pending-edits question against real Qt widgets. Boxes builds
 * one widget of each kind with a loaded value. shown() reads each widget back by hand, so expected
 * values do not depend on the code under test. The data-driven test changes each widget with key
 * clicks, then changes it back, restores it and takes it anew. The other tests cover retaking a
 * single widget, each answer to the Update/Discard/Stay question through ScriptedMessageBoxes, and
 * a new record where Update is not offered.
 */
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"

#include "shell/PendingEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The order must match all(), because Boxes::of indexes that list with int(box).
enum class Box { LineEdit, Memo, EditableCombo, ListCombo, SpinBox, DatePicker, CheckBox, ListBox };

// One box of each kind the pages use, as a row loaded into them left it.
struct Boxes {
    // Declared first so it is built before the widgets that take &window as parent; the widgets
    // are owned by it and deleted with it.
    QWidget window;
    QLineEdit *lineEdit = new QLineEdit(u"Anna"_s, &window);
    QPlainTextEdit *memo = new QPlainTextEdit(u"Prefers prints"_s, &window);
    QComboBox *editableCombo = new QComboBox(&window);
    QComboBox *listCombo = new QComboBox(&window);
    QSpinBox *spinBox = new QSpinBox(&window);
    QDateTimeEdit *datePicker = new QDateTimeEdit(QDateTime(QDate(2024, 5, 6), QTime(9, 0)), &window);
    QCheckBox *checkBox = new QCheckBox(u"Completed"_s, &window);
    QListWidget *listBox = new QListWidget(&window);

    // The loaded values are chosen so each data row's single key gives a known result and its back
    // key returns exactly here.
    Boxes()
    {
        editableCombo->setEditable(true);
        editableCombo->addItems({u"27"_s, u"5"_s});
        // Current text 27, so typing 5 at the end reads 275 and Backspace gives 27 again.
        editableCombo->setCurrentText(u"27"_s);
        listCombo->addItems({u"Cash"_s, u"Check"_s, u"Card"_s});
        // Index 1 is Check, so Down moves to Card and Up returns to Check.
        listCombo->setCurrentIndex(1);
        datePicker->setDisplayFormat(u"yyyy-MM-dd HH:mm"_s);
        // With the year section current, Up and Down step the year: 2024-05-06 09:00 becomes
        // 2025-05-06 09:00 and back.
        datePicker->setCurrentSection(QDateTimeEdit::YearSection);
        spinBox->setRange(1, 100);
        // 3 lies inside 1..100, so Up gives 4 and Down gives 3 without hitting a bound.
        spinBox->setValue(3);
        listBox->addItems({u"Album"_s, u"Print"_s, u"Frame"_s});
        // Row 1 is Print; Down moves to Frame and Up back to Print.
        listBox->setCurrentRow(1);
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *box : all())
            layout->addWidget(box);
    }

    QList<QWidget *> all() const
    {
        return {lineEdit, memo, editableCombo, listCombo, spinBox, datePicker, checkBox, listBox};
    }

    // Only valid for the eight Box values; at() is called with the enum's position.
    QWidget *of(Box box) const { return all().at(int(box)); }
};

// What the box shows, written out by hand for each kind.
QString shown(const Boxes &boxes, Box box)
{
    switch (box) {
    case Box::LineEdit:
        return boxes.lineEdit->text();
    case Box::Memo:
        return boxes.memo->toPlainText();
    case Box::EditableCombo:
        return boxes.editableCombo->currentText();
    case Box::ListCombo:
        return boxes.listCombo->currentText();
    case Box::SpinBox:
        return QString::number(boxes.spinBox->value());
    case Box::DatePicker:
        // ISODate includes seconds, so the loaded value reads 2024-05-06T09:00:00.
        return boxes.datePicker->dateTime().toString(Qt::ISODate);
    case Box::CheckBox:
        return boxes.checkBox->isChecked() ? u"ticked"_s : u"unticked"_s;
    case Box::ListBox:
        // Reads as empty when there is no current item or it is not selected, so a current but
        // unselected row counts as showing nothing.
        return boxes.listBox->currentItem() && boxes.listBox->currentItem()->isSelected()
                   ? boxes.listBox->currentItem()->text()
                   : QString();
    }
    // Reached only for a value outside the enum, which then reads as empty.
    return {};
}

// A key that changes the box, and the key that changes it back.
struct KeyPair {
    // Key codes are kept as int and cast back to Qt::Key when clicked.
    QList<int> change;
    QList<int> back;
};

} // namespace

// Lets these types travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(Box)
Q_DECLARE_METATYPE(KeyPair)
Q_DECLARE_METATYPE(MessageButton)

// The edit snapshot on real boxes driven by keys, and the question about
// pending changes answered through the message box double.
class TestPendingEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyKindOfBoxTellsAChange_data();
    void everyKindOfBoxTellsAChange();
    void takingOneBoxKeepsTheOthers();
    void answers_data();
    void answers();
    void newRecordOffersNoUpdate();
};

void TestPendingEdits::everyKindOfBoxTellsAChange_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<KeyPair>("keys");
    QTest::addColumn<QString>("changed");
    // Appending x gives Annax; Backspace removes it again.
    QTest::newRow("line edit") << Box::LineEdit << KeyPair{{Qt::Key_X}, {Qt::Key_Backspace}} << u"Annax"_s;
    QTest::newRow("memo") << Box::Memo << KeyPair{{Qt::Key_Exclam}, {Qt::Key_Backspace}} << u"Prefers prints!"_s;
    QTest::newRow("editable combo box") << Box::EditableCombo << KeyPair{{Qt::Key_5}, {Qt::Key_Backspace}}
                                        << u"275"_s;
    QTest::newRow("drop-down list") << Box::ListCombo << KeyPair{{Qt::Key_Down}, {Qt::Key_Up}} << u"Card"_s;
    QTest::newRow("spin box") << Box::SpinBox << KeyPair{{Qt::Key_Up}, {Qt::Key_Down}} << u"4"_s;
    QTest::newRow("date picker") << Box::DatePicker << KeyPair{{Qt::Key_Up}, {Qt::Key_Down}}
                                 << u"2025-05-06T09:00:00"_s;
    QTest::newRow("check box") << Box::CheckBox << KeyPair{{Qt::Key_Space}, {Qt::Key_Space}} << u"ticked"_s;
    QTest::newRow("list box") << Box::ListBox << KeyPair{{Qt::Key_Down}, {Qt::Key_Up}} << u"Frame"_s;
}

void TestPendingEdits::everyKindOfBoxTellsAChange()
{
    QFETCH(Box, box);
    QFETCH(KeyPair, keys);
    QFETCH(QString, changed);
    Boxes boxes;
    // The window must be shown and exposed so that focus and key clicks reach the target widget.
    boxes.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&boxes.window));
    QWidget *target = boxes.of(box);
    // Puts the cursor at the end so the typed key appends and Backspace removes exactly that
    // character, matching the expected text.
    if (auto *edit = qobject_cast<QLineEdit *>(target))
        edit->end(false);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(target))
        memo->moveCursor(QTextCursor::End);
    if (auto *combo = qobject_cast<QComboBox *>(target); combo && combo->isEditable())
        combo->lineEdit()->end(false);
    const QString loaded = shown(boxes, box);
    // Taken after loading, so the loaded values are its baseline.
    EditSnapshot snapshot(boxes.all());
    QVERIFY(!snapshot.differs());

    target->setFocus();
    for (const int key : keys.change)
        QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(shown(boxes, box), changed);
    QVERIFY(snapshot.differs());

    // Changed back by hand: no change.
    for (const int key : keys.back)
        QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(shown(boxes, box), loaded);
    // After the back keys, no difference is expected, so the snapshot is expected to compare
    // values, not whether any edit happened.
    QVERIFY(!snapshot.differs());

    // Put back by the snapshot.
    for (const int key : keys.change)
        QTest::keyClick(target, Qt::Key(key));
    QVERIFY(snapshot.differs());
    // restore is expected to put the loaded value back into the widget.
    snapshot.restore();
    QCOMPARE(shown(boxes, box), loaded);
    QVERIFY(!snapshot.differs());

    // Taken anew, the changed value is what the box shows as loaded.
    for (const int key : keys.change)
        QTest::keyClick(target, Qt::Key(key));
    // take re-records the current values, so the changed value becomes the new baseline.
    snapshot.take();
    QVERIFY(!snapshot.differs());
}

// Retaking only the spin box makes 9 its baseline, while the line edit keeps Anna as its baseline;
// restore therefore reverts only the line edit.
void TestPendingEdits::takingOneBoxKeepsTheOthers()
{
    Boxes boxes;
    EditSnapshot snapshot(boxes.all());
    QTest::keyClicks(boxes.lineEdit, u"!"_s);
    boxes.spinBox->setValue(9);
    snapshot.take(boxes.spinBox);
    QVERIFY(snapshot.differs());
    snapshot.restore();
    QCOMPARE(boxes.lineEdit->text(), u"Anna"_s);
    QCOMPARE(boxes.spinBox->value(), 9);
}

void TestPendingEdits::answers_data()
{
    QTest::addColumn<MessageButton>("answer");
    QTest::addColumn<bool>("updateSucceeds");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<QString>("boxAfterwards");
    QTest::addColumn<int>("updates");
    QTest::newRow("Update") << MessageButton::Update << true << true << u"Anna Smith"_s << 1;
    // The Update callback runs once but does not retake, so the edits stay pending and settle does
    // not go on.
    QTest::newRow("Update that fails") << MessageButton::Update << false << false << u"Anna Smith"_s << 1;
    // Discard is expected to restore the loaded text without calling Update.
    QTest::newRow("Discard") << MessageButton::Discard << true << true << u"Anna"_s << 0;
    // Stay leaves the typed text and pending edits in place, and Update is not called.
    QTest::newRow("Stay") << MessageButton::Stay << true << false << u"Anna Smith"_s << 0;
}

void TestPendingEdits::answers()
{
    QFETCH(MessageButton, answer);
    QFETCH(bool, updateSucceeds);
    QFETCH(bool, goesOn);
    QFETCH(QString, boxAfterwards);
    QFETCH(int, updates);
    Boxes boxes;
    int updated = 0;
    // Declared before the lambda so the lambda can capture it by reference and retake the object
    // built on the next line.
    std::unique_ptr<PendingEdits> edits;
    // The page's Update: on success it takes the boxes anew.
    edits = std::make_unique<PendingEdits>(u"customer"_s, boxes.all(), [&] {
        ++updated;
        if (updateSucceeds)
            edits->take(true);
    });
    // take(true) leads to a question offering Update; take(false) in newRecordOffersNoUpdate
    // offers only Discard and Stay.
    edits->take(true);
    ScriptedMessageBoxes messages;
    // With nothing changed, settle is expected to go on without asking.
    QVERIFY(edits->settle(&boxes.window));
    QVERIFY(messages.requests().isEmpty());

    QTest::keyClicks(boxes.lineEdit, u" Smith"_s);
    messages.setNextAnswer(answer);
    QCOMPARE(edits->settle(&boxes.window), goesOn);
    QCOMPARE(messages.requests().size(), 1);
    QCOMPARE(messages.requests().first().buttons,
             MessageButton::Update | MessageButton::Discard | MessageButton::Stay);
    QVERIFY(messages.lastText().contains(u"customer"_s));
    QCOMPARE(updated, updates);
    QCOMPARE(boxes.lineEdit->text(), boxAfterwards);
    // In every row, the edits are expected to remain pending exactly when settle did not go on.
    QCOMPARE(edits->pending(), !goesOn);
}

void TestPendingEdits::newRecordOffersNoUpdate()
{
    Boxes boxes;
    int updated = 0;
    PendingEdits edits(u"expenditure"_s, boxes.all(), [&] { ++updated; });
    edits.take(false);
    QTest::keyClicks(boxes.memo, u"typed for a new one"_s);
    ScriptedMessageBoxes messages;
    // Even an answer of Update cannot store what was never added.
    messages.setNextAnswer(MessageButton::Update);
    // Update is not among the offered buttons, so settle returns false and the callback is never
    // run.
    QVERIFY(!edits.settle(&boxes.window));
    QCOMPARE(messages.requests().first().buttons, MessageButton::Discard | MessageButton::Stay);
    QCOMPARE(updated, 0);
    messages.setNextAnswer(MessageButton::Discard);
    // Discard restores the memo's loaded text, and settle then goes on.
    QVERIFY(edits.settle(&boxes.window));
    QCOMPARE(boxes.memo->toPlainText(), u"Prefers prints"_s);
}

KALVORA_TEST_MAIN(TestPendingEdits)
#include "tst_PendingEdits.moc"
