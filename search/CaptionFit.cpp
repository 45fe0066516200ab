// Widening controls to their captions, row by row from the left.
#include "CaptionFit.h"

#include <QWidget>

#include <algorithm>

namespace {
// The least room kept between a widened control and the next one in its row.
constexpr int Gap = 4;

bool sameRow(const QWidget *a, const QWidget *b)
{
    return a->y() < b->y() + b->height() && b->y() < a->y() + a->height();
}
}  // namespace

void CaptionFit::widenToText(QWidget *window, const QList<QWidget *> &controls)
{
    QList<QWidget *> byX = controls;
    std::stable_sort(byX.begin(), byX.end(), [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
    // The designed places: which control stands to the right of which does not change as
    // they move (one pushed onto another's place still pushes that one on).
    QList<int> designedX;
    for (const QWidget *control : byX)
        designedX.append(control->x());
    int rightmost = 0;
    for (qsizetype i = 0; i < byX.size(); ++i) {
        QWidget *control = byX[i];
        const int wanted = control->sizeHint().width();
        if (wanted > control->width())
            control->resize(wanted, control->height());
        const int end = control->x() + control->width();
        for (qsizetype j = i + 1; j < byX.size(); ++j) {
            QWidget *next = byX[j];
            if (designedX[j] > designedX[i] && sameRow(control, next) && next->x() < end + Gap)
                next->move(end + Gap, next->y());
        }
        rightmost = std::max(rightmost, end);
    }
    if (rightmost > window->width())
        window->resize(rightmost, window->height());
}
