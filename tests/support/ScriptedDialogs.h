#pragma once

#include "shell/ModalDialogs.h"

#include <QDialog>
#include <QStringList>

#include <functional>

// Plays the user of every window the program shows modally. A test expects
// the windows in order, each with what the user does in it while the window
// is shown (not modally); the error
// dialog and the success notice are answered with OK when nobody expected
// them, and their texts are kept. Any other window nobody expected is
// closed (rejected) and listed in unexpected().
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // The next window of kind Dialog gets `act`, which plays the user and
    // returns the window's result.
    template <typename Dialog>
    void expect(std::function<int(Dialog &)> act)
    {
        m_expected.append({[](QDialog &dialog) { return qobject_cast<Dialog *>(&dialog) != nullptr; },
                           [act](QDialog &dialog) { return act(*qobject_cast<Dialog *>(&dialog)); }});
    }
    int pending() const { return int(m_expected.size()); }

    // Object names of every window shown, in order.
    const QStringList &shown() const { return m_shown; }
    const QStringList &unexpected() const { return m_unexpected; }
    // The texts of the error dialogs shown, and whether their check box
    // was visible then.
    const QStringList &errorTexts() const { return m_errorTexts; }
    const QList<bool> &errorCheckBoxShown() const { return m_errorCheckBoxShown; }
    // The texts of the success notices shown.
    const QStringList &noticeTexts() const { return m_noticeTexts; }

private:
    struct Expectation {
        std::function<bool(QDialog &)> matches;
        std::function<int(QDialog &)> act;
    };
    int show(QDialog &dialog);
    bool answerNotice(QDialog &dialog);

    QList<Expectation> m_expected;
    QStringList m_shown;
    QStringList m_unexpected;
    QStringList m_errorTexts;
    QList<bool> m_errorCheckBoxShown;
    QStringList m_noticeTexts;
};
