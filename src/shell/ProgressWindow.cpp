/*
 * Keeps one progress dialog for the whole program in FormProgress, created on the first
 * ProgressBegin. The free functions forward to that dialog, and the step and end functions do
 * nothing before it exists. Repaints are forced at most once per 40 ms while events other than
 * user input are processed, so the window keeps painting during a long loop.
 */
#include "ProgressWindow.h"

#include "CreateOnce.h"
#include "ProgressWindowForm.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Null until CreateFormProgress runs.
TFormProgress *FormProgress = nullptr;

namespace {
constexpr qint64 repaintIntervalMs = 40;
}

TFormProgress::TFormProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(329, 119);

    auto *group = new QGroupBox(QStringLiteral(" Progress: "), this);
    group->setObjectName(QStringLiteral("GroupBoxProgress"));
    ProgressBar = new QProgressBar(group);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    LabelProgressCurrent = new QLabel(QStringLiteral("..."), group);
    LabelProgressCurrent->setObjectName(QStringLiteral("LabelProgressCurrent"));
    LabelProgressCurrent->setAlignment(Qt::AlignCenter);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(ProgressBar);
    groupLayout->addWidget(LabelProgressCurrent);

    // The button is there, but a fill cannot be stopped half-way.
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonCancel);
    buttons->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(group, 1);
    outer->addLayout(buttons);
}

void TFormProgress::begin(int total, const QString &text)
{
    // For example, begin(250) followed by 250 steps fills the bar.
    ProgressBar->setMaximum(total);
    ProgressBar->setValue(0);
    LabelProgressCurrent->setText(text);
    show();
    // Paints at once, so the window shows before the first step.
    letItPaint();
}

void TFormProgress::step()
{
    stepBy(1);
}

void TFormProgress::stepBy(int steps)
{
    ProgressBar->setValue(ProgressBar->value() + steps);
    // The first step always paints. With steps 10 ms apart, about every fourth step paints.
    if (!m_sinceLastPaint.isValid() || m_sinceLastPaint.elapsed() >= repaintIntervalMs)
        letItPaint();
}

void TFormProgress::end()
{
    // Calling end on a hidden window does nothing, so ProgressEnd can run even when no window was
    // shown.
    if (isVisible())
        hide();
}

void TFormProgress::letItPaint()
{
    repaint();
    // User input is left unprocessed, so clicks and key presses, including on Cancel, are not
    // handled during a fill.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceLastPaint.start();
}

void CreateFormProgress()
{
    CreateOnce<TFormProgress, FormProgress>();
}

void ProgressBegin(int total, const QString &text)
{
    CreateFormProgress();
    // Relies on CreateFormProgress having set FormProgress.
    FormProgress->begin(total, text);
}

void ProgressStep()
{
    // A step before any ProgressBegin is ignored.
    if (FormProgress)
        FormProgress->step();
}

void ProgressStepBy(int steps)
{
    if (FormProgress)
        FormProgress->stepBy(steps);
}

void ProgressEnd()
{
    if (FormProgress)
        FormProgress->end();
}
