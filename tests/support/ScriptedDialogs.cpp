/*
 * Routes every modal dialog request to this object while it lives: the constructor installs a
 * handler that forwards to show(), and the destructor clears it. show() records each dialog's
 * object name, then hands it to the first queued expectation if that one matches, else answers an
 * error or success notice with Accepted and keeps its texts, else rejects it and lists it as
 * unexpected.
 */
#include "ScriptedDialogs.h"

#include "shell/NoticeDialog.h"

#include <QCheckBox>
#include <QLabel>

ScriptedDialogs::ScriptedDialogs()
{
    ModalDialogs::setHandler([this](const ModalDialogRequest &request) { return show(*request.dialog); });
}

ScriptedDialogs::~ScriptedDialogs()
{
    ModalDialogs::setHandler({});
}

int ScriptedDialogs::show(QDialog &dialog)
{
    m_shown.append(dialog.objectName());
    // The dialog's own result starts as Rejected on every path; for notices only the returned
    // value says Accepted.
    dialog.setResult(QDialog::Rejected);
    // Only the first expectation is tried; one that does not match stays queued and the dialog
    // falls through.
    if (!m_expected.isEmpty() && m_expected.first().matches(dialog)) {
        // Shown, though not modally, while the user acts in it.
        const Expectation expectation = m_expected.takeFirst();
        dialog.show();
        const int result = expectation.act(dialog);
        dialog.hide();
        return result;
    }
    if (answerNotice(dialog))
        return QDialog::Accepted;
    m_unexpected.append(dialog.objectName());
    return QDialog::Rejected;
}

bool ScriptedDialogs::answerNotice(QDialog &dialog)
{
    // Keeps the message and whether the do-not-show-again box was visible.
    if (auto *error = qobject_cast<TFormDialogError *>(&dialog)) {
        m_errorTexts.append(error->LabelInformationString->text());
        m_errorCheckBoxShown.append(!error->CheckBoxDoNotShowAgain->isHidden());
        return true;
    }
    if (auto *notice = qobject_cast<TFormDialogSuccess *>(&dialog)) {
        m_noticeTexts.append(notice->LabelInformationString->text());
        return true;
    }
    return false;
}
