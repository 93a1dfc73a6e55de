#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

// The picture area of the viewer: black, the picture centred on it. The
// picture comes already fitted to the screen; should the area differ from
// the size it was fitted to, it is drawn scaled to fit.
class ImagePreview : public QWidget {
    Q_OBJECT

public:
    explicit ImagePreview(QWidget *Parent = nullptr);

    void SetPicture(const QImage &Picture);
    const QImage &Picture() const { return fPicture; }
    // Where the picture is drawn.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QImage fPicture;
};

// The image viewer: one content file at a time, full screen on black,
// turned upright and fitted with the Lanczos resampler. The left mouse
// button and the wheel towards the user step forward, the right button and
// the wheel away from the user step back, Escape closes it. Made on first
// use and kept; closing only hides it.
class TFormView : public QDialog {
    Q_OBJECT

public:
    explicit TFormView(QWidget *Parent = nullptr);

    // The item on show (an item ID of the content list), -1 before the first.
    int Item = -1;
    // Wheel movement not yet turned into a step, in eighths of a degree.
    int fWheelCounter = 0;

    ImagePreview *ImgView32Preview = nullptr;

    // The size pictures are fitted to: the screen the viewer is on.
    QSize PictureArea() const;

Q_SIGNALS:
    void SlideshowAdvance();
    void SlideshowBackward();

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FormKeyDown(QKeyEvent *Event);
    void FormMouseDown(Qt::MouseButton Button);
    void MouseWheel(int Delta);
};
