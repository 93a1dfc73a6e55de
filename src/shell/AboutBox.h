#pragma once

#include <QDialog>

// The About box; at start it doubles as the splash screen.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget *parent = nullptr);
};

// Shows the About box as the splash screen, without waiting for it.
void ShowAboutBoxAsSplash();
// Closes the splash (or a modeless About box); does nothing when none is open.
void CloseAboutBox();
bool IsAboutBoxShown();
// Shows the About box modally.
void ShowAboutBoxModal(QWidget *parent);
