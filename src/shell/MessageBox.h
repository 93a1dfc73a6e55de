#pragma once

#include "Seam.h"

#include <QFlags>
#include <QString>

class QWidget;

// Every question and notice of the program goes through MessageBox, so that
// tests can answer them and read the texts.
enum class MessageKind { Warning, Error, Information, Confirmation };

enum class MessageButton {
    None = 0x0,
    Yes = 0x1,
    No = 0x2,
    OK = 0x4,
    Cancel = 0x8,
    // The three answers about edits that were not stored yet.
    Update = 0x10,
    Discard = 0x20,
    Stay = 0x40,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

struct MessageRequest {
    QWidget *parent = nullptr;
    QString caption;
    QString text;
    MessageKind kind = MessageKind::Information;
    MessageButtons buttons = MessageButton::OK;
};

class MessageBox : public Seam<MessageBox, MessageRequest, MessageButton> {
public:
    // Shows a modal box and returns the pressed button. An empty caption
    // gives the application's name as the caption. Closing the box without
    // a button gives Cancel when offered, else No, else the only button.
    static MessageButton show(const MessageRequest &request);

    static MessageButton show(QWidget *parent, const QString &text, MessageKind kind,
                              MessageButtons buttons, const QString &caption = QString());

    static void information(QWidget *parent, const QString &text, const QString &caption = QString());
    static void warning(QWidget *parent, const QString &text, const QString &caption = QString());
    static void error(QWidget *parent, const QString &text, const QString &caption = QString());
    // A Yes/No confirmation; true when the user answered Yes.
    static bool confirm(QWidget *parent, const QString &text, const QString &caption = QString());
};

// The program's general error report: an error box titled "Kalvora", for
// errors that no page or dialog handles itself.
void ReportUncaughtError(QWidget *parent, const QString &message);
