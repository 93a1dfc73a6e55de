/*
 * Builds the Currency and Orders page: currency, due interval and invoice prefix in a grid, then
 * one group each for the VAT, payment mode and unit lists. The currency, due interval, prefix, VAT
 * and payment mode controls write each change straight into ProgramSettings through the
 * connections at the end of the constructor. showSettings fills the controls back from the
 * settings with their signals blocked, so showing never writes back. The lists grow only through
 * appendToList, which updates the settings list and its combo box together; the dialog's Add and
 * Clear handlers reach the lists through listBox and listEntries.
 */
#include "SettingsControls.h"
#include "SettingsPages.h"

#include "config/CurrencyList.h"
#include "config/ProgramSettings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace SettingsControls;

namespace {

// The list's entries and its selection from the settings.
void showList(QComboBox *box, const QStringList &entries, int selected)
{
    // Without the blocker, clearing and refilling would emit currentIndexChanged, and for VATs and
    // payment modes the stored default index would be overwritten with -1 and then 0.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(entries);
    // An index of -1 leaves nothing selected.
    box->setCurrentIndex(selected);
}

} // namespace

SettingsPageCurrency::SettingsPageCurrency(ProgramSettings &settings, QWidget *parent)
    : SettingsPage(u"GroupBoxCurrency"_s, u" Currency and Orders: "_s, settings, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Only column 3 stretches, so the caption and spin box columns keep their natural width.
    grid->setColumnStretch(3, 1);

    const QString currencyHint =
        u"Select a currency that will be displayed and printed on the order and reporting pages."_s;
    ComboBoxCurrency = editableList(u"ComboBoxCurrency"_s, this);
    ComboBoxCurrency->addItems(CurrencyList());
    ComboBoxCurrency->setToolTip(currencyHint);
    ComboBoxCurrency->setMaxVisibleItems(32);
    ComboBoxCurrency->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxCurrency->setMinimumContentsLength(30);
    // The popup is 44 'M' widths wide, wider than the box's 30-character minimum, so long currency
    // names show in full while choosing.
    ComboBoxCurrency->view()->setMinimumWidth(ComboBoxCurrency->fontMetrics().horizontalAdvance(u"M"_s) * 44);
    grid->addWidget(caption(u"Currency:"_s, ComboBoxCurrency, this, currencyHint), 0, 0);
    grid->addWidget(ComboBoxCurrency, 0, 1, 1, 3);

    // No range limit: any whole number of days and hours.
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    const QString dueHint = u"Default due date interval for new orders."_s;
    SpinEditDefaultDueHours = spinEdit(u"SpinEditDefaultDueHours"_s, this, lowest, highest, 1);
    SpinEditDefaultDueDays = spinEdit(u"SpinEditDefaultDueDays"_s, this, lowest, highest, 1);
    SpinEditDefaultDueDays->setAccessibleName(u"Default due time interval: Days"_s);
    for (QSpinBox *spin : {SpinEditDefaultDueHours, SpinEditDefaultDueDays}) {
        spin->setToolTip(dueHint);
        // The width fits seven digits plus 40 pixels for the arrows and frame.
        spin->setFixedWidth(spin->fontMetrics().horizontalAdvance(u"0000000"_s) + 40);
    }
    grid->addWidget(caption(u"Default due time interval:"_s, SpinEditDefaultDueHours, this, dueHint), 1, 0);
    grid->addWidget(SpinEditDefaultDueHours, 1, 1);
    // "Hours" names the hours spin box, as does the row caption; the days box has only "Days"
    // beside it, hence its own accessible name above.
    grid->addWidget(caption(u"Hours"_s, SpinEditDefaultDueHours, this, dueHint), 1, 2);
    grid->addWidget(SpinEditDefaultDueDays, 2, 1);
    grid->addWidget(caption(u"Days"_s, SpinEditDefaultDueDays, this, dueHint), 2, 2);

    EditInvoiceNumberPrefix =
        lineEdit(u"EditInvoiceNumberPrefix"_s, this, u"Specify a prefix for the printed invoices."_s);
    // Limited to the length of a database text column.
    EditInvoiceNumberPrefix->setMaxLength(LongestText);
    grid->addWidget(caption(u"Invoice number prefix:"_s, EditInvoiceNumberPrefix, this,
                            u"Specify an invoice number prefix."_s),
                    3, 0);
    grid->addWidget(EditInvoiceNumberPrefix, 3, 1, 1, 2);
    layout->addLayout(grid);

    ComboBoxVATs = editableList(u"ComboBoxVATs"_s, this);
    ButtonVATAdd = button(u"ButtonVATAdd"_s, u"Add"_s, this, u"Add the entered VAT value to the VAT value list."_s);
    ButtonVATListClear =
        button(u"ButtonVATListClear"_s, u"Clear All..."_s, this, u"Clear all the VAT value list."_s);
    // true adds a "%" label after the VAT list.
    layout->addWidget(referenceListGroup(u" VAT Settings: "_s, u"VAT List:"_s, u"Select a default VAT value."_s,
                                         ComboBoxVATs, ButtonVATAdd, ButtonVATListClear, true));

    ComboBoxPaymentModes = editableList(u"ComboBoxPaymentModes"_s, this);
    ButtonPaymentModeAdd = button(u"ButtonPaymentModeAdd"_s, u"Add"_s, this,
                                  u"Add the entered payment mode to the payment modes list."_s);
    ButtonPaymentModesClear =
        button(u"ButtonPaymentModesClear"_s, u"Clear All..."_s, this, u"Clear all the payment modes list."_s);
    layout->addWidget(referenceListGroup(u" Payment Modes: "_s, u"Payment modes:"_s,
                                         u"Select/add a default payment mode."_s, ComboBoxPaymentModes,
                                         ButtonPaymentModeAdd, ButtonPaymentModesClear, false));

    ComboBoxUnits = editableList(u"ComboBoxUnits"_s, this);
    ButtonUnitsAdd = button(u"ButtonUnitsAdd"_s, u"Add"_s, this, u"Add the entered unit to the unit list."_s);
    ButtonUnitsClear = button(u"ButtonUnitsClear"_s, u"Clear All..."_s, this, u"Clear all the unit list."_s);
    layout->addWidget(referenceListGroup(u" Units: "_s, u"Units:"_s, u"Add a unit."_s, ComboBoxUnits,
                                         ButtonUnitsAdd, ButtonUnitsClear, false));
    layout->addStretch(1);

    // currentTextChanged fires while typing as well, so a currency that is not in the list is
    // stored exactly as typed.
    connect(ComboBoxCurrency, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { this->settings().setCurrency(text); });
    for (QSpinBox *spin : {SpinEditDefaultDueHours, SpinEditDefaultDueDays})
        connect(spin, &QSpinBox::valueChanged, this, &SettingsPageCurrency::SpinEditDefaultDueHoursChange);
    connect(EditInvoiceNumberPrefix, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The details are copied, changed and set back, so the other studio details keep their
        // values.
        StudioDetails details = this->settings().studioDetails();
        details.InvoiceNumberPrefix = text;
        this->settings().setStudioDetails(details);
    });
    // The index is stored as selected; showList blocks this signal while refilling.
    connect(ComboBoxVATs, &QComboBox::currentIndexChanged, this,
            [this](int index) { this->settings().setVatDefaultIndex(index); });
    connect(ComboBoxPaymentModes, &QComboBox::currentIndexChanged, this,
            [this](int index) { this->settings().setPaymentModeDefaultIndex(index); });
}

QGroupBox *SettingsPageCurrency::referenceListGroup(const QString &caption_, const QString &labelText,
                                                    const QString &hint, QComboBox *list, QPushButton *addButton,
                                                    QPushButton *clearButton, bool percentSign)
{
    auto *group = new QGroupBox(caption_, this);
    auto *row = new QHBoxLayout(group);
    QLabel *label = caption(labelText, list, group, hint);
    // Every reference label is at least as wide as the longest caption, so the three combo boxes
    // line up.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(u"Payment modes:"_s) + 8);
    row->addWidget(label);
    // The list was created with the page as parent, before its group existed.
    list->setParent(group);
    list->setToolTip(hint);
    list->setMinimumContentsLength(14);
    // The line edit exists because editableList made the box editable.
    list->lineEdit()->setMaxLength(LongestText);
    row->addWidget(list, 1);
    if (percentSign)
        row->addWidget(new QLabel(u"%"_s, group));
    addButton->setParent(group);
    clearButton->setParent(group);
    row->addWidget(addButton);
    row->addWidget(clearButton);
    return group;
}

void SettingsPageCurrency::showSettings()
{
    {
        const QSignalBlocker blocker(ComboBoxCurrency);
        // Exact, case-sensitive match; a currency that is not listed gives -1, and its text is
        // then put into the edit field instead.
        const int entry = ComboBoxCurrency->findText(settings().currency(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        ComboBoxCurrency->setCurrentIndex(entry);
        if (entry < 0)
            ComboBoxCurrency->setEditText(settings().currency());
    }
    {
        const QSignalBlocker hoursBlocker(SpinEditDefaultDueHours);
        const QSignalBlocker daysBlocker(SpinEditDefaultDueDays);
        SpinEditDefaultDueHours->setValue(settings().defaultDueHours());
        SpinEditDefaultDueDays->setValue(settings().defaultDueDays());
    }
    {
        const QSignalBlocker blocker(EditInvoiceNumberPrefix);
        EditInvoiceNumberPrefix->setText(settings().studioDetails().InvoiceNumberPrefix);
    }
    showList(ComboBoxVATs, settings().vatList(), settings().vatDefaultIndex());
    showList(ComboBoxPaymentModes, settings().paymentModes(), settings().paymentModeDefaultIndex());
    // No default is stored for units, so the box keeps its own current index across the refill.
    showList(ComboBoxUnits, settings().units(), ComboBoxUnits->currentIndex());
}

QComboBox *SettingsPageCurrency::listBox(ReferenceList list) const
{
    // Any value other than VATs or PaymentModes falls through to the units box.
    switch (list) {
    case ReferenceList::VATs:
        return ComboBoxVATs;
    case ReferenceList::PaymentModes:
        return ComboBoxPaymentModes;
    case ReferenceList::Units:
        break;
    }
    return ComboBoxUnits;
}

QStringList SettingsPageCurrency::listEntries(ReferenceList list) const
{
    switch (list) {
    case ReferenceList::VATs:
        return settings().vatList();
    case ReferenceList::PaymentModes:
        return settings().paymentModes();
    case ReferenceList::Units:
        break;
    }
    return settings().units();
}

void SettingsPageCurrency::appendToList(ReferenceList list, const QString &entry)
{
    // The new list is the old one plus the entry; duplicates are refused by the caller before
    // this.
    const QStringList entries = listEntries(list) + QStringList{entry};
    switch (list) {
    case ReferenceList::VATs:
        settings().setVatList(entries);
        break;
    case ReferenceList::PaymentModes:
        settings().setPaymentModes(entries);
        break;
    case ReferenceList::Units:
        settings().setUnits(entries);
        break;
    }
    QComboBox *box = listBox(list);
    // Adding to an empty box makes it select index 0, which without the blocker would store 0 as
    // the VAT or payment mode default.
    const QSignalBlocker blocker(box);
    const QString typed = box->currentText();
    box->addItem(entry);
    // The typed text is put back after addItem, which can change the current entry.
    box->setEditText(typed);
}

void SettingsPageCurrency::SpinEditDefaultDueHoursChange()
{
    // Days come first and hours second, while the slot is named after hours and runs for either
    // box.
    settings().setDefaultDueInterval(SpinEditDefaultDueDays->value(), SpinEditDefaultDueHours->value());
}
