// FixedSize: a window of fixed size (its least and greatest sizes equal: the dialogs, the
// message boxes) is never maximised. Its flags ask the window system for no maximise
// button, and on X11 and Windows the frame has none. On Wayland, where the program draws
// its own frame when the compositor draws none, Qt's frame offers maximise whatever the
// flags and sizes say, and a compositor that maximises a window may demand that it take the
// whole screen, which a window of fixed size cannot: weston then ends the program. The
// request is withdrawn as it is made, before it leaves the program, and a maximised state
// the window system gives such a window anyway is undone.
#pragma once

#include <QObject>

class QWindow;

class FixedSize : public QObject
{
    Q_OBJECT
public:
    // Watches every window of the program as it is shown.
    explicit FixedSize(QObject *parent = nullptr);
    ~FixedSize() override;

    // True for a window whose least and greatest sizes are equal.
    static bool isFixed(const QWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stateChanged(Qt::WindowState state);
};
