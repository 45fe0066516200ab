// ScreenFit: keeps the program's windows on the screen. A window goes where its design
// puts it when it fits there; otherwise it is moved, and shrunk when it must be, into
// the available area of its screen (what panels and docks leave free).
#pragma once

#include <QObject>
#include <QRect>

class QWidget;

class ScreenFit : public QObject
{
    Q_OBJECT
public:
    explicit ScreenFit(QObject *parent = nullptr);

    // Watches the top-level window from now on.
    void watch(QWidget *window);

    // Where a frame `frame` goes in `area`: the same where it fits, else moved in, and
    // no larger than the area.
    static QRect fitted(const QRect &frame, const QRect &area);

    // Fits the window now, frame included as far as the window system has told it.
    static void fit(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitWhileFraming(QWidget *window, int attempt);
};
