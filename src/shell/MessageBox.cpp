/*
 * Builds and runs a QMessageBox for a MessageRequest, as the real answer handed to the Seam's ask.
 * Standard buttons come from one table, and the edit answers Update, Discard and Stay come from
 * another with their own captions and roles. escapeButton picks the single answer that Esc and
 * closing give. The result is found first by the clicked button, then by the standard button that
 * exec returned. The convenience calls all go through show, which fills an empty caption with the
 * application name.
 */
#include "MessageBox.h"

#include <QCoreApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace {

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    case MessageKind::Information:
        break;
    }
    return QMessageBox::Information;
}

struct ButtonPair {
    MessageButton ours;
    QMessageBox::StandardButton qt;
};

constexpr ButtonPair buttonPairs[] = {
    {MessageButton::Yes, QMessageBox::Yes},
    {MessageButton::No, QMessageBox::No},
    {MessageButton::OK, QMessageBox::Ok},
    {MessageButton::Cancel, QMessageBox::Cancel},
};

// The buttons named for what they do, in the order they stand.
struct NamedButton {
    MessageButton ours;
    const char *caption;
    QMessageBox::ButtonRole role;
};

constexpr NamedButton namedButtons[] = {
    {MessageButton::Update, "&Update", QMessageBox::AcceptRole},
    {MessageButton::Discard, "&Discard", QMessageBox::DestructiveRole},
    {MessageButton::Stay, "&Stay", QMessageBox::RejectRole},
};

// Esc takes the most cautious answer offered, in the order Stay, Cancel, No, OK, else Yes; Yes|No
// gives No, and Update|Discard|Stay gives Stay.
MessageButton escapeButton(MessageButtons buttons)
{
    if (buttons.testFlag(MessageButton::Stay))
        return MessageButton::Stay;
    if (buttons.testFlag(MessageButton::Cancel))
        return MessageButton::Cancel;
    if (buttons.testFlag(MessageButton::No))
        return MessageButton::No;
    if (buttons.testFlag(MessageButton::OK))
        return MessageButton::OK;
    return MessageButton::Yes;
}

using NamedButtons = QList<std::pair<QAbstractButton *, MessageButton>>;

// The buttons named for what they do. Esc stays; Enter updates when that is
// offered, and never discards.
NamedButtons addNamedButtons(QMessageBox &box, MessageButtons buttons)
{
    NamedButtons named;
    // Enter is Update when offered, else the escape answer, so Discard is never the default;
    // Discard|Stay makes Stay the default.
    const MessageButton enter = buttons.testFlag(MessageButton::Update) ? MessageButton::Update : escapeButton(buttons);
    for (const auto &button : namedButtons) {
        if (!buttons.testFlag(button.ours))
            continue;
        QPushButton *added = box.addButton(QString::fromLatin1(button.caption), button.role);
        named.append({added, button.ours});
        // Only named buttons are handled here; showRealBox sets the escape for a standard answer.
        if (button.ours == escapeButton(buttons))
            box.setEscapeButton(added);
        if (button.ours == enter)
            box.setDefaultButton(added);
    }
    return named;
}

MessageButton showRealBox(const MessageRequest &request)
{
    QMessageBox box(iconOf(request.kind), request.caption, request.text, QMessageBox::NoButton, request.parent);
    // A zero flag set, with no buttons at all, falls back to a single OK.
    MessageButtons buttons = request.buttons ? request.buttons : MessageButtons(MessageButton::OK);
    for (const auto &pair : buttonPairs) {
        if (buttons.testFlag(pair.ours))
            box.addButton(pair.qt);
    }
    for (const auto &pair : buttonPairs) {
        // This matches nothing when the escape answer is Stay; addNamedButtons sets that one.
        if (pair.ours == escapeButton(buttons))
            box.setEscapeButton(box.button(pair.qt));
    }
    const NamedButtons named = addNamedButtons(box, buttons);
    // With custom buttons, exec's return value is not a standard button, so named buttons are
    // recognised by clickedButton before the answer is matched against the table.
    const int answer = box.exec();
    for (const auto &[button, ours] : named) {
        if (box.clickedButton() == button)
            return ours;
    }
    for (const auto &pair : buttonPairs) {
        if (answer == pair.qt)
            return pair.ours;
    }
    // Any other outcome counts as the escape answer.
    return escapeButton(buttons);
}

} // namespace

MessageButton MessageBox::show(const MessageRequest &request)
{
    // The caption is filled on a copy, so the request passed to ask already carries it.
    MessageRequest filled = request;
    if (filled.caption.isEmpty())
        filled.caption = QCoreApplication::applicationName();
    return ask(filled, &showRealBox);
}

MessageButton MessageBox::show(QWidget *parent, const QString &text, MessageKind kind, MessageButtons buttons,
                               const QString &caption)
{
    return show(MessageRequest{parent, caption, text, kind, buttons});
}

void MessageBox::information(QWidget *parent, const QString &text, const QString &caption)
{
    show(parent, text, MessageKind::Information, MessageButton::OK, caption);
}

void MessageBox::warning(QWidget *parent, const QString &text, const QString &caption)
{
    show(parent, text, MessageKind::Warning, MessageButton::OK, caption);
}

void MessageBox::error(QWidget *parent, const QString &text, const QString &caption)
{
    show(parent, text, MessageKind::Error, MessageButton::OK, caption);
}

bool MessageBox::confirm(QWidget *parent, const QString &text, const QString &caption)
{
    // Only the Yes answer returns true; Esc and closing give No.
    return show(parent, text, MessageKind::Confirmation, MessageButton::Yes | MessageButton::No, caption)
           == MessageButton::Yes;
}

void ReportUncaughtError(QWidget *parent, const QString &message)
{
    MessageBox::show(MessageRequest{parent, QStringLiteral("Kalvora"), message, MessageKind::Error, MessageButton::OK});
}
