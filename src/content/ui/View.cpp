/*
 * Shows pictures full screen for the viewer. TFormView is a frameless, always-on-top dialog whose
 * only child, an ImagePreview, paints the picture centred on black. Mouse buttons and the wheel
 * reach the dialog either directly or, through the event filter on the preview, from the child.
 * Both paths go through FormMouseDown and MouseWheel, which turn them into the SlideshowAdvance
 * and SlideshowBackward signals. Pictures are set from outside with SetPicture, already fitted to
 * PictureArea.
 */
#include "View.h"

#include "shell/Named.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

// One notch of a mouse wheel.
constexpr int WheelNotch = 120;

} // namespace

ImagePreview::ImagePreview(QWidget *Parent) : QWidget(Parent)
{
    // paintEvent fills the whole widget itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImagePreview::SetPicture(const QImage &Picture)
{
    fPicture = Picture;
    update();
}

QRect ImagePreview::PictureRect() const
{
    if (fPicture.isNull())
        return {};
    QSize size = fPicture.size();
    // Only pictures larger than the area are scaled, downwards and keeping their shape; smaller
    // ones stay at their own size. E.g. 1920x1080 in a 960x800 area becomes 960x540, placed at (0,
    // 130).
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void ImagePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (fPicture.isNull())
        return;
    const QRect target = PictureRect();
    // Smooth sampling is used only when the picture is drawn scaled; at its own size it is copied
    // pixel for pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != fPicture.size());
    painter.drawImage(target, fPicture);
}

TFormView::TFormView(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"FormView"_s);
    setWindowTitle(u"FormView"_s);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    ImgView32Preview = named(new ImagePreview(this), u"ImgView32Preview"_s);
    // Clicks and wheel turns on the picture go to eventFilter, which consumes them, so each steps
    // once and does not also reach the dialog.
    ImgView32Preview->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ImgView32Preview);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    setWindowState(Qt::WindowFullScreen);
}

QSize TFormView::PictureArea() const
{
    // Falls back to the primary screen, then to 1024x768 when no screen is known.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

void TFormView::keyPressEvent(QKeyEvent *Event)
{
    FormKeyDown(Event);
}

void TFormView::FormKeyDown(QKeyEvent *Event)
{
    // Escape closes; other keys do nothing (Enter does not press a button).
    if (Event->key() == Qt::Key_Escape)
        reject();
}

void TFormView::mousePressEvent(QMouseEvent *Event)
{
    FormMouseDown(Event->button());
}

void TFormView::mouseDoubleClickEvent(QMouseEvent *Event)
{
    FormMouseDown(Event->button());
}

void TFormView::FormMouseDown(Qt::MouseButton Button)
{
    if (Button == Qt::LeftButton)
        Q_EMIT SlideshowAdvance();
    else if (Button == Qt::RightButton)
        Q_EMIT SlideshowBackward();
}

void TFormView::wheelEvent(QWheelEvent *Event)
{
    MouseWheel(Event->angleDelta().y());
    // Accepted so the wheel event goes no further up the parent chain.
    Event->accept();
}

void TFormView::MouseWheel(int Delta)
{
    // Every notch steps once: towards the user forward, away backward.
    // Fine-grained wheels add up to a notch first.
    if ((fWheelCounter > 0 && Delta < 0) || (fWheelCounter < 0 && Delta > 0))
        fWheelCounter = 0;
    fWheelCounter += Delta;
    // Negative deltas (towards the user) step forward. E.g. three fine steps of -40 reach -120 on
    // the third and advance once, and a +360 turn steps back three times. A change of direction
    // first drops what had gathered the other way, so +60 followed by -30 leaves -30.
    while (fWheelCounter <= -WheelNotch) {
        fWheelCounter += WheelNotch;
        Q_EMIT SlideshowAdvance();
    }
    while (fWheelCounter >= WheelNotch) {
        fWheelCounter -= WheelNotch;
        Q_EMIT SlideshowBackward();
    }
}

bool TFormView::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == ImgView32Preview) {
        // A quick second click comes as a double click; it steps again.
        if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick) {
            FormMouseDown(static_cast<QMouseEvent *>(Event)->button());
            return true;
        }
        if (Event->type() == QEvent::Wheel) {
            MouseWheel(static_cast<QWheelEvent *>(Event)->angleDelta().y());
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
