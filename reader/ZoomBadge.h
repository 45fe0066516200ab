// ZoomBadge: the text size in per cent, shown briefly in a corner of the view when it
// changes and then faded out; it takes no input and leaves the window as designed.
#pragma once

#include <QWidget>

class QVariantAnimation;

class ZoomBadge : public QWidget
{
    Q_OBJECT
public:
    // Shown over the top right corner of `area`, a child of `parent`.
    ZoomBadge(QWidget *area, QWidget *parent);

    // Shows the figure anew, at full strength, and starts the fading again.
    void showPercent(int percent);
    QString shownText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QWidget *m_area;
    QString m_text;
    qreal m_opacity = 1;
    QVariantAnimation *m_fade;
};
