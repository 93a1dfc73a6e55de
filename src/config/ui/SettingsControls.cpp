/*
 * Factory functions for the settings pages' controls: each gets its object name, its tooltip when
 * a hint is given, and shared behaviour, namely labels bound to their input as buddy, buttons that
 * never become Enter's target, and combo boxes that accept typing without adding entries
 * themselves.
 */
#include "SettingsControls.h"

#include "shell/Named.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace SettingsControls {

QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent, const QString &hint)
{
    auto *label = new QLabel(text, parent);
    // The buddy takes the focus when the label's mnemonic is used, and its caption is what the
    // input is named by.
    label->setBuddy(buddy);
    if (!hint.isEmpty())
        label->setToolTip(hint);
    return label;
}

QLabel *wrappingText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLineEdit *lineEdit(const QString &objectName, QWidget *parent, const QString &hint)
{
    auto *edit = named(new QLineEdit(parent), objectName);
    if (!hint.isEmpty())
        edit->setToolTip(hint);
    return edit;
}

QPushButton *button(const QString &objectName, const QString &text, QWidget *parent, const QString &hint)
{
    auto *result = named(new QPushButton(text, parent), objectName);
    // Without this, a page button with focus would take Enter away from the dialog's OK button.
    result->setAutoDefault(false);
    if (!hint.isEmpty())
        result->setToolTip(hint);
    return result;
}

QSpinBox *spinEdit(const QString &objectName, QWidget *parent, int minimum, int maximum, int step)
{
    auto *spin = named(new QSpinBox(parent), objectName);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    return spin;
}

QComboBox *editableList(const QString &objectName, QWidget *parent)
{
    auto *combo = named(new QComboBox(parent), objectName);
    combo->setEditable(true);
    // NoInsert leaves adding to the page's Add handlers, which check the typed text before
    // appending it.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

} // namespace SettingsControls
