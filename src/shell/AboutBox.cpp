/*
 * Builds the About dialog and shows it either as a modeless splash or as a modal dialog. The
 * splash is kept in one guarded file-level pointer. It deletes itself when closed, and the pointer
 * then reads null, so the next splash call builds a new one and the close and query functions do
 * nothing.
 */
#include "AboutBox.h"

#include "ModalDialogs.h"
#include "Version.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Null before the first splash and again once the splash has been closed and deleted.
QPointer<TFormAbout> splash;
}

TFormAbout::TFormAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About Kalvora"));

    auto *icon = new QLabel(this);
    // The theme's icon if the desktop has one, otherwise the style's desktop icon.
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("camera-photo"), style()->standardIcon(QStyle::SP_DesktopIcon))
                        .pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);

    auto *title = new QLabel(QStringLiteral("Kalvora"), this);
    title->setObjectName(QStringLiteral("LabelProductName"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.0);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto *version = new QLabel(QStringLiteral("Version ") + ProgramVersionText(), this);
    version->setObjectName(QStringLiteral("LabelVersion"));
    version->setAlignment(Qt::AlignCenter);

    auto *purpose = new QLabel(QStringLiteral("Business manager for photo studios"), this);
    purpose->setAlignment(Qt::AlignCenter);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addWidget(purpose);
    layout->addSpacing(12);
    layout->addWidget(buttons);
    // At least 360 wide and never smaller than the layout needs; fixed, so the user cannot resize
    // it.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void ShowAboutBoxAsSplash()
{
    if (!splash) {
        splash = new TFormAbout;
        splash->setAttribute(Qt::WA_DeleteOnClose);
    }
    splash->show();
    splash->raise();
    // Lets the splash paint now; without this it would stay blank until the event loop runs.
    QCoreApplication::processEvents();
}

void CloseAboutBox()
{
    if (splash)
        splash->close();
}

bool IsAboutBoxShown()
{
    return splash && splash->isVisible();
}

void ShowAboutBoxModal(QWidget *parent)
{
    // Lives on the stack, so it is destroyed as soon as the modal run returns.
    TFormAbout about(parent);
    ModalDialogs::exec(about);
}
