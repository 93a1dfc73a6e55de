/*
 * Builds the shared frame: a fixed-width modal dialog whose group box holds an icon beside a
 * content column, with a button row below that ends in OK. Subclasses add labels to the column and
 * buttons before OK. Before each showing, the height is recomputed from the layout for the fixed
 * width, but never below the constructed height.
 */
#include "DialogFrame.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

InformationDialogFrame::InformationDialogFrame(const QString &caption, QSize clientSize,
                                               QStyle::StandardPixmap icon, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setModal(true);
    setFixedWidth(clientSize.width());
    // The given height is a floor; fitHeightToTexts may only grow the dialog above it.
    m_leastHeight = clientSize.height();
    setFixedHeight(m_leastHeight);

    m_group = new QGroupBox(QStringLiteral(" Information: "), this);
    m_group->setObjectName(QStringLiteral("GroupBoxInformation"));
    QFont groupFont = m_group->font();
    groupFont.setBold(true);
    // Children inherit this bold font, which is why the helpers below set their own fonts back to
    // plain.
    m_group->setFont(groupFont);

    m_icon = new QLabel(m_group);
    m_icon->setObjectName(QStringLiteral("ImageIcon"));
    m_icon->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_icon->setFixedWidth(48);

    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    auto *row = new QHBoxLayout(m_group);
    row->addWidget(m_icon);
    // Stretch 1 gives the column all the width left beside the 48-wide icon.
    row->addLayout(m_content, 1);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("ButtonOK"));
    m_ok->setDefault(true);
    m_ok->setMinimumWidth(90);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_ok);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_group, 1);
    outer->addLayout(m_buttons);
}

void InformationDialogFrame::showEvent(QShowEvent *event)
{
    // Runs before the base show, so texts set after construction are measured and the dialog opens
    // at its final height.
    fitHeightToTexts();
    QDialog::showEvent(event);
}

void InformationDialogFrame::fitHeightToTexts()
{
    QLayout *outer = layout();
    const int needed
        = outer->hasHeightForWidth() ? outer->totalHeightForWidth(width()) : outer->totalMinimumSize().height();
    setFixedHeight(std::max(m_leastHeight, needed));
}

QPushButton *InformationDialogFrame::addButton(const QString &text, const QString &objectName)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setMinimumWidth(90);
    // Inserting at OK's index puts each added button just left of OK, with the stretch staying
    // leftmost.
    m_buttons->insertWidget(m_buttons->indexOf(m_ok), button);
    return button;
}

QLabel *InformationDialogFrame::makeWrappingLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text can be selected and copied with the mouse but not edited.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont plain = label->font();
    plain.setBold(false);
    label->setFont(plain);
    return label;
}

QCheckBox *InformationDialogFrame::makeDoNotShowAgainBox(QWidget *parent)
{
    auto *box = new QCheckBox(QStringLiteral("Do not show this massage again"), parent);
    box->setObjectName(QStringLiteral("CheckBoxDoNotShowAgain"));
    QFont plain = box->font();
    plain.setBold(false);
    box->setFont(plain);
    return box;
}
