#pragma once

#include <QDialog>
#include <QStyle>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame that the small shared dialogs have in common: a fixed client
// area, a title bar with only a close button, the " Information: " group
// box with an icon on the left and an "OK" button below it.
class InformationDialogFrame : public QDialog {
    Q_OBJECT
public:
    InformationDialogFrame(const QString &caption, QSize clientSize, QStyle::StandardPixmap icon,
                           QWidget *parent = nullptr);

    QGroupBox *informationGroup() const { return m_group; }
    // The column right of the icon; the dialogs add their labels here.
    QVBoxLayout *contentColumn() const { return m_content; }
    QLabel *iconLabel() const { return m_icon; }
    QPushButton *okButton() const { return m_ok; }
    // A further button, left of "OK".
    QPushButton *addButton(const QString &text, const QString &objectName);

    static QLabel *makeWrappingLabel(const QString &objectName, QWidget *parent);
    static QCheckBox *makeDoNotShowAgainBox(QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The dialog keeps its width; its height grows with its texts, which
    // wrap in the desktop's font and may be longer than the least height.
    void fitHeightToTexts();

    int m_leastHeight = 0;
    QGroupBox *m_group = nullptr;
    QLabel *m_icon = nullptr;
    QVBoxLayout *m_content = nullptr;
    QPushButton *m_ok = nullptr;
    QHBoxLayout *m_buttons = nullptr;
};
