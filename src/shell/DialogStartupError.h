#pragma once

#include "DialogFrame.h"

#include <QGroupBox>

class LinkLabel;

// The start-up database error dialog: the error, three numbered hints and
// their links. What the links open is up to the owner (signals).
class TFormErrorDialogStartup : public InformationDialogFrame {
    Q_OBJECT
public:
    explicit TFormErrorDialogStartup(QWidget *parent = nullptr);

    void setErrorMessage(const QString &message);
    // The folder that holds the built-in server's database files, named in
    // the first hint.
    void setDataFolder(const QString &folder);

    QLabel *ImageWarningIcon = nullptr;
    QLabel *LabelErrorString = nullptr;
    QLabel *LabelHint1 = nullptr;
    LinkLabel *LabelHint1Link = nullptr;
    QLabel *LabelHint2 = nullptr;
    LinkLabel *LabelHint2Link = nullptr;
    QLabel *LabelHint3 = nullptr;
    LinkLabel *LabelHint3Link = nullptr;
    QPushButton *ButtonOK = nullptr;

    // The link the user followed; its action runs after the dialog has
    // closed (the owner runs it).
    enum class Choice { None, DatabaseHelp, OpenSqlSettings, CreateDatabase };
    Choice choice() const { return m_choice; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QString DatabaseFolderHint(const QString &dataFolder);
    LinkLabel *addHint(QLabel *&hint, const QString &name, const QString &text, const QString &linkText);
    void closeWith(Choice choice);

    Choice m_choice = Choice::None;
};
