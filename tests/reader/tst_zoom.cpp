// The view's zoom, through real key and wheel events: every size of the text scales in
// proportion and comes back exactly, the text and the positions stay, the zoom holds for
// the next book, and selection, copy, find and scrolling go on working at any size.
#include "RichView.h"
#include "TextZoom.h"
#include "ZoomBadge.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// A chapter in the way of the books: a bold chapter number, raised verse numbers at a
// smaller size, spacing around the paragraphs and one paragraph with a fixed line height.
QByteArray chapterRtf(int verses, const QByteArray &word = "alpha")
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}"
                     "\\pard\\sb100\\sa100\\f0\\fs24{\\b\\fs32 Chapter 1}\\par\n";
    for (int v = 1; v <= verses; ++v)
        rtf += "\\pard\\sb100\\sa100\\fi200{\\super\\fs16 " + QByteArray::number(v) + "}" + word + " beta gamma "
               + QByteArray::number(v) + "\\par\n";
    return rtf + "\\pard\\sl-400 fixed\\par}";
}

struct Sizes
{
    QList<qreal> points;       // of every fragment, in order
    QList<qreal> spacing;      // top and bottom margins, indents and line heights of every block
    bool operator==(const Sizes &) const = default;
};

Sizes sizesOf(const QTextDocument *doc)
{
    Sizes s;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        s.spacing << f.topMargin() << f.bottomMargin() << f.textIndent() << f.lineHeight();
        for (auto it = b.begin(); !it.atEnd(); ++it)
            s.points << it.fragment().charFormat().fontPointSize();
    }
    return s;
}
} // namespace

class TestZoom : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    RichView *view = nullptr;

    void load(const QByteArray &rtf)
    {
        QBuffer buffer;
        buffer.setData(rtf);
        buffer.open(QIODevice::ReadOnly);
        view->loadFromStream(buffer);
        QCoreApplication::processEvents();
    }

    void ctrlWheel(int delta)
    {
        const QPointF at(50, 50);
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    }

    bool caretInView() const { return view->viewport()->rect().intersects(view->cursorRect()); }

private slots:
    void init()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        view = new RichView(window.get());
        layout->addWidget(view);
        window->resize(400, 300);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        view->setFocus();
    }
    void cleanup() { window.reset(); }

    // The usual steps of reading programs, in round figures; beyond the ends, the ends.
    void theUsualStepsWithinTheLimits()
    {
        const QList<int> steps = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};
        QList<int> made;
        for (int step = TextZoom::MinStep; step <= TextZoom::MaxStep; ++step)
            made << TextZoom::percentOfStep(step);
        QCOMPARE(made, steps);
        QCOMPARE(TextZoom::percentOfStep(0), 100);
        QCOMPARE(TextZoom::percentOfStep(TextZoom::MinStep - 3), RichView::MinZoomPercent);
        QCOMPARE(TextZoom::percentOfStep(TextZoom::MaxStep + 3), RichView::MaxZoomPercent);
    }

    // Every key, and the wheel, one step at a time; beyond the limits nothing changes.
    void keysAndWheelZoom()
    {
        load(chapterRtf(5));
        QCOMPARE(view->zoomPercent(), 100);
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view->zoomPercent(), 110);
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);  // plus over equal
        QCOMPARE(view->zoomPercent(), 125);
        QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(view->zoomPercent(), 150);
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(view->zoomPercent(), 175);
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(view->zoomPercent(), 150);
        QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view->zoomPercent(), 100);

        ctrlWheel(120);
        QCOMPARE(view->zoomPercent(), 110);
        ctrlWheel(-240);
        QCOMPARE(view->zoomPercent(), 90);
        ctrlWheel(60);  // half a notch from a fine wheel: not yet
        QCOMPARE(view->zoomPercent(), 90);
        ctrlWheel(60);
        QCOMPARE(view->zoomPercent(), 100);

        for (int i = 0; i < 30; ++i)
            QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view->zoomPercent(), 400);
        for (int i = 0; i < 40; ++i)
            ctrlWheel(-120);
        QCOMPARE(view->zoomPercent(), 50);

        // Without Ctrl the wheel scrolls, the keys do nothing, and the text is unchanged.
        QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Plus);
        QTest::keyClick(view, Qt::Key_Minus);
        QCOMPARE(view->zoomPercent(), 100);
        QVERIFY(!view->toPlainText().contains(u'+'));
    }

    // Notches and keys queued while the view is busy change the document once, to the
    // last size asked for; the figure shows over the view and fades.
    void aBurstChangesTheDocumentOnce()
    {
        load(chapterRtf(50));
        const Sizes original = sizesOf(view->document());
        int changes = 0;
        connect(view->document(), &QTextDocument::contentsChanged, this, [&changes] { ++changes; });
        const QPointF at(50, 50);
        for (int i = 0; i < 6; ++i)
            QCoreApplication::postEvent(view->viewport(),
                                        new QWheelEvent(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                                        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false));
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier, u"-"_qs));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(view->zoomPercent(), 200);  // six steps up, one down
        QVERIFY(view->zoomPending());
        QTRY_VERIFY(!view->zoomPending());
        QCOMPARE(changes, 1);
        const Sizes zoomed = sizesOf(view->document());
        for (qsizetype i = 0; i < original.points.size(); ++i)
            QCOMPARE(zoomed.points[i], original.points[i] * 2.0);

        const QWidget *badge = view->zoomBadge();
        QVERIFY(badge->isVisible());
        QCOMPARE(view->zoomBadge()->shownText(), u"200\u00a0%"_qs);
        QVERIFY(view->viewport()->geometry().contains(badge->geometry()));
        QTRY_VERIFY_WITH_TIMEOUT(!badge->isVisible(), 3000);
        // No change, no figure.
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(badge->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!badge->isVisible(), 3000);
        for (int i = 0; i < 10; ++i)
            view->zoomIn();
        QTRY_VERIFY_WITH_TIMEOUT(!badge->isVisible(), 3000);
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(!badge->isVisible());
    }

    // Chapter numbers stay bold and larger, verse numbers raised and smaller, spacing and
    // fixed line heights follow; the way back gives the very sizes the document was made with.
    void everythingScalesInProportionAndComesBack()
    {
        load(chapterRtf(5));
        const Sizes original = sizesOf(view->document());
        const QString text = view->document()->toRawText();
        view->setSelStart(30);
        view->setSelLength(12);

        for (int i = 0; i < 7; ++i)
            view->zoomIn();
        const double factor = view->zoomPercent() / 100.0;
        const Sizes zoomed = sizesOf(view->document());
        QCOMPARE(zoomed.points.size(), original.points.size());
        for (qsizetype i = 0; i < original.points.size(); ++i)
            QCOMPARE(zoomed.points[i], original.points[i] * factor);
        for (qsizetype i = 0; i < original.spacing.size(); ++i)
            QCOMPARE(zoomed.spacing[i], original.spacing[i] * factor);
        QVERIFY(original.spacing.contains(-400 / 15.0) || original.spacing.contains(400 / 15.0));

        const QTextBlock chapter = view->document()->firstBlock();
        QVERIFY(chapter.begin().fragment().charFormat().fontWeight() == QFont::Bold);
        const QTextCharFormat verse = chapter.next().begin().fragment().charFormat();
        QCOMPARE(verse.verticalAlignment(), QTextCharFormat::AlignSuperScript);
        QCOMPARE(view->document()->toRawText(), text);
        QCOMPARE(view->selStart(), 30);
        QCOMPARE(view->selLength(), 12);

        // Down and up again through all the steps, and back: exactly the original.
        for (int i = 0; i < 40; ++i)
            view->zoomOut();
        view->resetZoom();
        QCOMPARE(sizesOf(view->document()), original);
    }

    // The line grows on screen as the sizes do.
    void theTextIsDrawnLarger()
    {
        load(chapterRtf(5));
        view->setSelStart(20);
        const int height = view->cursorRect().height();
        for (int i = 0; i < 5; ++i)  // 200 %
            view->zoomIn();
        const double grown = double(view->cursorRect().height()) / height;
        QVERIFY2(grown > 1.8 && grown < 2.5, qPrintable(QString::number(grown)));
    }

    void zoomHoldsForTheNextBook()
    {
        load(chapterRtf(5));
        const Sizes original = sizesOf(view->document());
        view->zoomIn();
        view->zoomIn();
        load(chapterRtf(5));
        QCOMPARE(view->zoomPercent(), 125);
        const Sizes next = sizesOf(view->document());
        for (qsizetype i = 0; i < original.points.size(); ++i)
            QCOMPARE(next.points[i], original.points[i] * 1.25);
        view->resetZoom();
        QCOMPARE(sizesOf(view->document()), original);
    }

    // The largest size is a limit that counting does not go past: however often the text was
    // made larger, one step down from it is the step below it.
    void upperLimitHolds()
    {
        load(chapterRtf(5));
        const Sizes original = sizesOf(view->document());
        QList<int> percents{view->zoomPercent()};
        while (view->zoomPercent() < RichView::MaxZoomPercent && percents.size() < 100) {
            view->zoomIn();
            percents << view->zoomPercent();
        }
        QCOMPARE(view->zoomPercent(), RichView::MaxZoomPercent);
        const int below = percents[percents.size() - 2];
        QVERIFY(below < RichView::MaxZoomPercent);
        for (int i = 0; i < 10; ++i) {
            view->zoomIn();
            ctrlWheel(120);
        }
        QCOMPARE(view->zoomPercent(), RichView::MaxZoomPercent);
        const Sizes top = sizesOf(view->document());
        for (qsizetype i = 0; i < original.points.size(); ++i)
            QCOMPARE(top.points[i], original.points[i] * RichView::MaxZoomPercent / 100);
        view->zoomOut();
        QCOMPARE(view->zoomPercent(), below);
    }

    // Line heights in pixels, minimum and fixed, grow with the text; a proportional one
    // follows the font by itself and keeps its percentage. All come back exactly.
    void lineHeightsScale()
    {
        load("{\\rtf1\\pard\\sl360 minimum\\par\\pard\\sl-400 fixed\\par\\pard\\sl312\\slmult1 proportional\\par}");
        const auto heights = [this] {
            QList<std::pair<int, qreal>> result;
            for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
                result.push_back({b.blockFormat().lineHeightType(), b.blockFormat().lineHeight()});
            return result;
        };
        const auto original = heights();
        QCOMPARE(original.size(), 4);
        QCOMPARE(original[0], std::make_pair(int(QTextBlockFormat::MinimumHeight), 24.0));
        QCOMPARE(original[1], std::make_pair(int(QTextBlockFormat::FixedHeight), 400 / 15.0));
        QCOMPARE(original[2], std::make_pair(int(QTextBlockFormat::ProportionalHeight), 130.0));

        for (int i = 0; i < 3; ++i)
            view->zoomIn();
        const qreal factor = view->zoomPercent() / 100.0;
        QVERIFY(factor > 1.2);
        const auto zoomed = heights();
        QCOMPARE(zoomed[0], std::make_pair(original[0].first, original[0].second * factor));
        QCOMPARE(zoomed[1], std::make_pair(original[1].first, original[1].second * factor));
        QCOMPARE(zoomed[2], original[2]);
        view->resetZoom();
        QCOMPARE(heights(), original);
    }

    // At a large size: a find scrolls its hit into view, the mouse finds the right place,
    // copying gives the same text, and zooming keeps in view what was read.
    void workingAtAnySize()
    {
        load(chapterRtf(200, "delta"));
        for (int i = 0; i < 10; ++i)
            view->zoomIn();
        const QString raw = view->document()->toRawText();
        const int far = int(raw.indexOf(u"gamma 150"_qs));
        QCOMPARE(view->findText(u"gamma 150"_qs, 0, view->textLength(), RichView::SelectFoundText), far);
        QVERIFY(view->verticalScrollBar()->value() > 0);
        QVERIFY(caretInView());

        // Zooming out and in again keeps the hit in view.
        view->zoomOut();
        QVERIFY(caretInView());
        view->zoomIn();
        view->zoomIn();
        QVERIFY(caretInView());

        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"gamma 150"_qs);

        // A press puts the caret where the text is drawn.
        QTextCursor c(view->document());
        c.setPosition(far + 2);
        const QPoint at = view->cursorRect(c).center() + QPoint(1, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(view->selStart(), far + 2);

        // With the caret out of view, the line at the top stays at the top.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 3);
        QCoreApplication::processEvents();
        const int top = view->cursorForPosition(QPoint(0, 0)).position();
        view->zoomOut();
        const int after = view->cursorForPosition(QPoint(0, 0)).position();
        QVERIFY2(std::abs(view->document()->findBlock(after).blockNumber()
                          - view->document()->findBlock(top).blockNumber()) <= 1,
                 qPrintable(u"%1 %2"_qs.arg(top).arg(after)));
    }

    // A selection shown near the top (a verse gone to) stays where it was, in and out, at
    // the same height; it is not pushed to the bottom edge.
    void theSelectionStaysWhereItWas()
    {
        load(chapterRtf(1500, "delta"));
        const QString raw = view->document()->toRawText();
        const int verse = int(raw.indexOf(u"delta beta gamma 1200"_qs));
        view->showPlace(verse, verse, verse + 20, 20);
        const auto selectionTop = [this] {
            QTextCursor at(view->document());
            at.setPosition(view->textCursor().selectionStart());
            return view->cursorRect(at).top();
        };
        const int before = selectionTop();
        QVERIFY(before >= 0 && before < 60);
        for (const int step : {1, 1, 1, -1, -1, -1, -1}) {
            step > 0 ? view->zoomIn() : view->zoomOut();
            QVERIFY2(std::abs(selectionTop() - before) <= 2,
                     qPrintable(u"at %1 %: %2, was %3"_qs.arg(view->zoomPercent()).arg(selectionTop()).arg(before)));
        }
        QCOMPARE(view->selText(), raw.mid(verse, 20));
    }
};

QTEST_MAIN(TestZoom)
#include "tst_zoom.moc"
