#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTimer>

// Closes every modal dialog that opens while it lives (the shared error
// dialog runs its own event loop) and records what the error dialog said.
class ModalDialogCloser {
public:
    ModalDialogCloser()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { closeModal(); });
        m_timer.start();
    }

    QStringList texts;
    QList<bool> checkBoxShown;

private:
    void closeModal()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("LabelInformationString")))
            texts.append(label->text());
        if (auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("CheckBoxDoNotShowAgain")))
            checkBoxShown.append(box->isVisible());
        dialog->done(QDialog::Rejected);
    }

    QTimer m_timer;
};
