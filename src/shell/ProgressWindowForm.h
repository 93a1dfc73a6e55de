#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of long fills; driven by the progress protocol.
class TFormProgress : public QDialog {
    Q_OBJECT
public:
    explicit TFormProgress(QWidget *parent = nullptr);

    void begin(int total, const QString &text);
    void step();
    // After many rows at once.
    void stepBy(int steps);
    void end();

    QProgressBar *ProgressBar = nullptr;
    QLabel *LabelProgressCurrent = nullptr;
    QPushButton *ButtonCancel = nullptr;

protected:
    // The window has no way to be closed by the user while a fill runs.
    void reject() override {}

private:
    void letItPaint();

    QElapsedTimer m_sinceLastPaint;
};

// Created at program start (or on first use) and kept until the end.
extern TFormProgress *FormProgress;
void CreateFormProgress();
