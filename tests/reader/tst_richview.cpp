// The rich text view on a shown window: whole-content loads, caret and selection in text
// positions, find, typed characters, navigation and shortcuts, and the mouse-down event.
#include "BookStream.h"
#include "Catalogue.h"
#include "Errors.h"
#include "RichView.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// A made-up document of `paragraphs` paragraphs, long enough to scroll, with some
// formatting and Cyrillic words: "Глава N" in bold, then plain and italic words.
std::unique_ptr<QTextDocument> makeDocument(int paragraphs)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    QTextCursor c(doc.get());
    QTextCharFormat bold, italic;
    bold.setFontWeight(QFont::Bold);
    italic.setFontItalic(true);
    for (int i = 1; i <= paragraphs; ++i) {
        if (i > 1)
            c.insertBlock();
        c.insertText(u"Глава %1"_qs.arg(i), bold);
        c.insertText(u" alpha beta ёлка Ёж "_qs, QTextCharFormat());
        c.insertText(u"gamma"_qs, italic);
    }
    return doc;
}

// A small RTF document with one paragraph per word list.
QByteArray rtfDocument(const QStringList &paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs24\n";
    for (const QString &p : paragraphs)
        rtf += "{\\b 1} " + p.toLatin1() + "\\par\n";
    return rtf + "}";
}

QStringList manyParagraphs(const QString &word, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << word + u' ' + QString::number(i);
    return list;
}

// Pixels that differ by more than a shade of antialiasing.
int strongDifferences(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return std::max(a.width() * a.height(), b.width() * b.height());
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 96)
                ++count;
        }
    return count;
}

struct MouseDown
{
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    QPoint at;
    int selStart;
    int selLength;
    QString selText;
};
}  // namespace

class TestRichView : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    RichView *view = nullptr;
    QLineEdit *other = nullptr;

    // Shows a document built here, as a load would leave it.
    void showDocument(std::unique_ptr<QTextDocument> doc)
    {
        const QPointer<QTextDocument> old = view->document();
        doc->setParent(view);
        view->setDocument(doc.release());
        if (old && old->parent() == view)
            delete old;
        QCoreApplication::processEvents();
    }

    void load(const QByteArray &rtf)
    {
        QBuffer buffer;
        buffer.setData(rtf);
        buffer.open(QIODevice::ReadOnly);
        view->loadFromStream(buffer);
    }

    bool caretInView() const { return view->viewport()->rect().intersects(view->cursorRect()); }

    // Where the view shows the text position, in its client coordinates.
    QPoint pointOf(int position) const
    {
        QTextCursor c(view->document());
        c.setPosition(position);
        return view->cursorRect(c).center() + QPoint(1, 0);
    }

    // Types the characters as a keyboard of any layout would deliver them.
    void typeText(const QString &text)
    {
        for (QChar c : text) {
            const Qt::KeyboardModifiers shift = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), shift, QString(c));
            QApplication::sendEvent(view, &press);
            QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), shift, QString(c));
            QApplication::sendEvent(view, &release);
        }
    }

    QWindow *windowHandle() const { return window->windowHandle(); }
    QPoint inWindow(QPoint viewPoint) const { return view->viewport()->mapTo(window.get(), viewPoint); }

private slots:
    // Find searches the text of the document shown, a book loaded after another included
    // (the text it searches is made anew for each).
    void findSearchesTheDocumentShown_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("onlyInFirst");
        QTest::addColumn<QString>("onlyInSecond");
        QTest::newRow("same length") << QByteArray("{\\rtf1 alpha beta\\par}")
                                     << QByteArray("{\\rtf1 gamma delta\\par}") << u"beta"_qs << u"delta"_qs;
        QTest::newRow("longer") << QByteArray("{\\rtf1 one\\par}") << QByteArray("{\\rtf1 two three four\\par}")
                                << u"one"_qs << u"four"_qs;
    }

    void findSearchesTheDocumentShown()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, onlyInFirst);
        QFETCH(QString, onlyInSecond);
        load(first);
        QVERIFY(view->findText(onlyInFirst, 0, view->textLength(), {}) >= 0);
        QCOMPARE(view->findText(onlyInSecond, 0, view->textLength(), {}), -1);
        load(second);
        const int at = int(view->document()->toRawText().indexOf(onlyInSecond));
        QVERIFY(at >= 0);
        QCOMPARE(view->findText(onlyInSecond, 0, view->textLength(), {}), at);
        QCOMPARE(view->findText(onlyInFirst, 0, view->textLength(), {}), -1);
    }

    void init()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        other = new QLineEdit(window.get());
        view = new RichView(window.get());
        layout->addWidget(other);
        layout->addWidget(view);
        window->resize(400, 300);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        view->setFocus();
    }

    void cleanup() { window.reset(); }

    // The caret's paragraph keeps its shaped text between paints, and only that one: every
    // paragraph the caret has left drops it again, whether the caret moved by a call, by
    // the keys or into another book (a paragraph left kept would hold its glyphs for good).
    void onlyTheCaretsParagraphStaysShaped()
    {
        const auto shaped = [this] {
            QList<int> kept;
            for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
                if (b.layout()->cacheEnabled())
                    kept << b.blockNumber();
            return kept;
        };
        load(rtfDocument(manyParagraphs(u"first"_qs, 40)));
        const QTextDocument *doc = view->document();
        view->setSelStart(doc->findBlockByNumber(5).position() + 2);
        QCOMPARE(shaped(), QList<int>{5});
        view->setSelStart(doc->findBlockByNumber(5).position() + 4);  // within the paragraph
        QCOMPARE(shaped(), QList<int>{5});
        view->setSelStart(doc->findBlockByNumber(30).position());
        QCOMPARE(shaped(), QList<int>{30});
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(shaped(), QList<int>{31});
        view->setSelStart(doc->findBlockByNumber(3).position());
        view->setSelLength(doc->findBlockByNumber(9).position() - view->selStart());  // caret at the far end
        QCOMPARE(shaped(), QList<int>{9});
        QTest::qWait(50);  // painted with the caret where it is
        QCOMPARE(shaped(), QList<int>{9});

        load(rtfDocument(manyParagraphs(u"second"_qs, 20)));
        view->setSelStart(view->document()->findBlockByNumber(12).position());
        QCOMPARE(shaped(), QList<int>{12});
    }

    void readOnlyYetSelectableByKeyboard()
    {
        // The window design sets readOnly after construction; that must keep the caret.
        view->setReadOnly(true);
        QVERIFY(view->isReadOnly());
        QCOMPARE(view->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QVERIFY(view->tabChangesFocus());
        QCOMPARE(view->contextMenuPolicy(), Qt::NoContextMenu);
    }

    void loadReplacesContentSelectionAndScroll()
    {
        load(rtfDocument(manyParagraphs(u"first"_qs, 300)));
        QVERIFY(view->toPlainText().contains(u"first 299"_qs));
        QPointer<QTextDocument> firstDocument = view->document();
        view->setSelStart(40);
        view->setSelLength(5);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        QVERIFY(view->verticalScrollBar()->value() > 0);

        load(rtfDocument(manyParagraphs(u"second"_qs, 200)));
        QVERIFY(!view->toPlainText().contains(u"first"_qs));
        QVERIFY(view->toPlainText().contains(u"second 199"_qs));
        QCOMPARE(view->selStart(), 0);
        QCOMPARE(view->selLength(), 0);
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QVERIFY(caretInView());
        QVERIFY(firstDocument.isNull());  // the view owns its documents
        QCOMPARE(view->document()->parent(), view);
        QCOMPARE(view->textLength(), view->document()->characterCount() - 1);

        // Any stream will do, not only a buffer; the whole of it is read.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(rtfDocument({u"third"_qs}));
        file.seek(0);
        view->loadFromStream(file);
        QVERIFY(view->toPlainText().contains(u"third"_qs));
        QVERIFY(!view->toPlainText().contains(u"second"_qs));
        QVERIFY(file.atEnd());
    }

    // Laying out a whole book is what makes a load slow: a load lays out no further than
    // the view paints.
    void loadLaysOutOnlyWhatItShows()
    {
        BookStream stream(u"bit"_qs);
        view->loadFromStream(stream);
        QCoreApplication::processEvents();
        const QTextDocument *doc = view->document();
        QVERIFY(doc->blockCount() > 10);
        QVERIFY(doc->firstBlock().layout()->lineCount() > 0);
        QCOMPARE(doc->lastBlock().layout()->lineCount(), 0);
    }

    void failedLoadKeepsThePreviousContent()
    {
        load(rtfDocument(manyParagraphs(u"kept"_qs, 100)));
        view->setSelStart(12);
        view->setSelLength(3);
        QTextDocument *doc = view->document();
        const QString text = view->toPlainText();

        QVERIFY_THROWS_EXCEPTION(StreamLoadError, load("no rtf at all"));
        QVERIFY_THROWS_EXCEPTION(StreamLoadError, load(QByteArray()));
        QBuffer closed;
        QVERIFY_THROWS_EXCEPTION(StreamLoadError, view->loadFromStream(closed));
        try {
            load("no rtf at all");
        } catch (const StreamLoadError &e) {
            QCOMPARE(e.message(), u"Failed to Load Stream"_qs);
        }
        QCOMPARE(view->document(), doc);
        QCOMPARE(view->toPlainText(), text);
        QCOMPARE(view->selStart(), 12);
        QCOMPARE(view->selLength(), 3);
    }

    void selStartWriteMovesTheCaretWithoutScrolling()
    {
        showDocument(makeDocument(400));
        const int far = view->document()->findBlockByNumber(300).position() + 3;
        view->setSelStart(10);
        view->setSelLength(4);
        view->setSelStart(far);
        QCOMPARE(view->selStart(), far);
        QCOMPARE(view->selLength(), 0);
        QCOMPARE(view->selText(), QString());
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QVERIFY(!caretInView());

        // Scrolled elsewhere, the view stays there too.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 3);
        const int scrolled = view->verticalScrollBar()->value();
        view->setSelStart(0);
        QCOMPARE(view->selStart(), 0);
        QCOMPARE(view->verticalScrollBar()->value(), scrolled);

        view->setSelStart(-5);
        QCOMPARE(view->selStart(), 0);
        view->setSelStart(10'000'000);
        QCOMPARE(view->selStart(), view->textLength());
    }

    void selLengthWriteSelectsAndScrolls()
    {
        showDocument(makeDocument(400));
        const QString raw = view->document()->toRawText();
        const int far = view->document()->findBlockByNumber(300).position() + 2;
        view->setSelStart(far);
        view->setSelLength(7);
        QCOMPARE(view->selStart(), far);
        QCOMPARE(view->selLength(), 7);
        QCOMPARE(view->selText(), raw.mid(far, 7));
        QVERIFY(view->verticalScrollBar()->value() > 0);
        QVERIFY(caretInView());

        // A selection made the other way round still starts at its lower end.
        QTextCursor c = view->textCursor();
        c.setPosition(far + 7);
        c.setPosition(far, QTextCursor::KeepAnchor);
        view->setTextCursor(c);
        QCOMPARE(view->selStart(), far);
        QCOMPARE(view->selLength(), 7);

        view->setSelStart(view->textLength() - 2);
        view->setSelLength(100);
        QCOMPARE(view->selLength(), 2);
        view->setSelLength(0);
        QCOMPARE(view->selLength(), 0);
    }

    // The selected text, breaks included, is what a find looks for: it finds itself.
    void selectedTextIsFoundAgain()
    {
        auto doc = std::make_unique<QTextDocument>();
        QTextCursor c(doc.get());
        c.insertText(u"one two"_qs);
        c.insertText(QString(QChar::LineSeparator) + u"three"_qs);
        c.insertBlock();
        c.insertText(u"four one two"_qs);
        c.insertText(QString(QChar::LineSeparator) + u"three"_qs);
        showDocument(std::move(doc));
        QCOMPARE(view->textLength(), int(view->document()->toRawText().size()));

        view->setSelStart(4);
        view->setSelLength(14);  // "two", line break, "three", paragraph break, "four"
        const QString selected = view->selText();
        QCOMPARE(selected, u"two\u2028three\u2029four"_qs);
        QCOMPARE(view->findText(selected, 0, view->textLength(), {}), 4);
        QCOMPARE(view->findText(u"two\u2028three"_qs, 5, view->textLength(), {}), 23);
    }

    void find()
    {
        showDocument(makeDocument(400));
        const QString raw = view->document()->toRawText();
        const int length = view->textLength();
        const int far = raw.indexOf(u"Глава 300 "_qs);
        QVERIFY(far > 0);

        // Without SelectFoundText the selection and the scroll position stay.
        view->setSelStart(3);
        view->setSelLength(2);
        QCOMPARE(view->findText(u"глава 300"_qs, 0, length, RichView::WholeWord), far);
        QCOMPARE(view->selStart(), 3);
        QCOMPARE(view->selLength(), 2);
        QCOMPARE(view->verticalScrollBar()->value(), 0);

        QCOMPARE(view->findText(u"глава 300"_qs, 0, length, RichView::MatchCase), -1);
        QCOMPARE(view->findText(u"Глава 30"_qs, far - 1, length, RichView::WholeWord | RichView::MatchCase), -1);
        QCOMPARE(view->findText(u"ЁЛКА"_qs, far, length - far, {}), far + 21);
        QCOMPARE(view->findText(u"елка"_qs, 0, length, {}), -1);
        QCOMPARE(view->findText(u"Глава 300"_qs, 0, far + 8, {}), -1);  // the match crosses the end
        QCOMPARE(view->findText(u"Глава 300"_qs, 0, -(far + 9), {}), far);
        QCOMPARE(view->findText(u"Глава 1 "_qs, far, length, {}), -1);  // never wraps
        QCOMPARE(view->findText(u"gamma"_qs, length + 1, 10, {}), -1);
        QCOMPARE(view->findText(QString(), 0, length, {}), -1);

        // With it, the match is selected and scrolled into view.
        QCOMPARE(view->findText(u"ГЛАВА 300"_qs, 100, length, RichView::SelectFoundText), far);
        QCOMPARE(view->selStart(), far);
        QCOMPARE(view->selLength(), 9);
        QCOMPARE(view->selText(), u"Глава 300"_qs);
        QVERIFY(view->verticalScrollBar()->value() > 0);
        QVERIFY(caretInView());

        // A miss with it leaves the selection alone.
        QCOMPARE(view->findText(u"delta"_qs, 0, length, RichView::SelectFoundText), -1);
        QCOMPARE(view->selStart(), far);
        QCOMPARE(view->selLength(), 9);

        // The next content is searched, not the text remembered from the last one.
        load(rtfDocument({u"delta"_qs}));
        QVERIFY(view->findText(u"delta"_qs, 0, view->textLength(), {}) >= 0);
        QCOMPARE(view->findText(u"gamma"_qs, 0, view->textLength(), {}), -1);
    }

    void typedCharactersReachTheHandlerAndAreDiscarded()
    {
        showDocument(makeDocument(100));
        QString seen;
        view->OnKeyPress = [&](QObject *sender, QChar &key) {
            QCOMPARE(sender, view);
            seen += key;
            key = QChar(0);
        };
        const QString before = view->document()->toRawText();
        const int scrolled = view->verticalScrollBar()->value();
        typeText(u"ab1,ё Я"_qs);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(view, Qt::Key_Backspace);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(seen, u"ab1,ё Я\r\r\b "_qs);
        QCOMPARE(view->document()->toRawText(), before);
        QCOMPARE(view->verticalScrollBar()->value(), scrolled);  // the blank did not page down
        QCOMPARE(view->selStart(), 0);

        // Navigation keys and shortcuts are no typed characters.
        seen.clear();
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(seen, QString());
    }

    void navigationAndShortcutsWork()
    {
        showDocument(makeDocument(300));
        view->OnKeyPress = [](QObject *, QChar &key) { key = QChar(0); };
        const QString raw = view->document()->toRawText();
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(view->selStart(), 2);
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view->selStart(), 2);
        QCOMPARE(view->selText(), raw.mid(2, 2));
        QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(view->selStart(), 2);
        QVERIFY(view->selLength() > 2);
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(view->selLength(), 0);
        QTest::keyClick(view, Qt::Key_Down);
        QVERIFY(view->selStart() > 0);
        QTest::keyClick(view, Qt::Key_PageDown);
        QVERIFY(view->verticalScrollBar()->value() > 0);
        QTest::keyClick(view, Qt::Key_PageUp, Qt::ShiftModifier);
        QVERIFY(view->selLength() > 0);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->selStart(), view->textLength());
        QVERIFY(caretInView());
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view->selStart(), 0);
        QCOMPARE(view->selLength(), view->textLength());
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view->selLength(), 0);

        // Copy, both ways, and select-all.
        view->setSelStart(8);
        view->setSelLength(5);
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), raw.mid(8, 5));
        view->setSelLength(11);
        QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), raw.mid(8, 11));
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->selStart(), 0);
        QCOMPARE(view->selLength(), view->textLength());
        QCOMPARE(view->document()->toRawText(), raw);

        // Tab and Backtab leave the view.
        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(!view->hasFocus());
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), other);
    }

    // Each press is reported once the view has acted on it, in the view's client
    // coordinates; the second press of a double-click is reported after the word has
    // been selected.
    void mouseDownFollowsTheViewsOwnHandling()
    {
        showDocument(makeDocument(50));
        QList<MouseDown> downs;
        view->OnMouseDown = [&](QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
            QCOMPARE(sender, view);
            downs.append({button, shift, QPoint(x, y), view->selStart(), view->selLength(), view->selText()});
        };
        const QString raw = view->document()->toRawText();
        const int alpha = raw.indexOf(u"alpha"_qs, 40);
        const QPoint onAlpha = pointOf(alpha + 2);

        QTest::mouseClick(windowHandle(), Qt::LeftButton, {}, inWindow(onAlpha));
        QCOMPARE(downs.size(), 1);
        QCOMPARE(downs[0].button, Qt::LeftButton);
        QCOMPARE(downs[0].at, onAlpha);
        QCOMPARE(downs[0].selStart, alpha + 2);
        QCOMPARE(downs[0].selLength, 0);

        // A right press leaves a selection and the caret as they were.
        view->setSelStart(5);
        view->setSelLength(4);
        downs.clear();
        QTest::mouseClick(windowHandle(), Qt::RightButton, Qt::ShiftModifier, inWindow(onAlpha));
        QCoreApplication::processEvents();
        QCOMPARE(downs.size(), 1);
        QCOMPARE(downs[0].button, Qt::RightButton);
        QCOMPARE(downs[0].modifiers, Qt::ShiftModifier);
        QCOMPARE(downs[0].at, onAlpha);
        QCOMPARE(downs[0].selStart, 5);
        QCOMPARE(downs[0].selLength, 4);
        QVERIFY(!QApplication::activePopupWidget());  // the editor's own menu stays shut
        QCOMPARE(view->selStart(), 5);
        QCOMPARE(view->selLength(), 4);

        downs.clear();
        QTest::mouseClick(windowHandle(), Qt::MiddleButton, {}, inWindow(onAlpha));
        QCOMPARE(downs.size(), 1);
        QCOMPARE(downs[0].button, Qt::MiddleButton);
        QCOMPARE(downs[0].selStart, 5);
        QCOMPARE(downs[0].selLength, 4);

        // A plain left press inside a selection puts the caret there too.
        downs.clear();
        view->setSelStart(alpha);
        view->setSelLength(5);
        QTest::mouseClick(windowHandle(), Qt::LeftButton, {}, inWindow(onAlpha));
        QCOMPARE(downs.size(), 1);
        QCOMPARE(downs[0].selStart, alpha + 2);
        QCOMPARE(downs[0].selLength, 0);

        downs.clear();
        QTest::mouseDClick(windowHandle(), Qt::LeftButton, {}, inWindow(onAlpha));
        QCOMPARE(downs.size(), 2);
        QCOMPARE(downs[0].selLength, 0);
        QCOMPARE(downs[1].button, Qt::LeftButton);
        QCOMPARE(downs[1].at, onAlpha);
        QCOMPARE(downs[1].selStart, alpha);
        QCOMPARE(downs[1].selText, u"alpha"_qs);

        // A right press after it keeps the word.
        downs.clear();
        QTest::mouseClick(windowHandle(), Qt::RightButton, {}, inWindow(onAlpha));
        QCOMPARE(downs.size(), 1);
        QCOMPARE(downs[0].selText, u"alpha"_qs);
    }

    void noContextMenuOfItsOwn()
    {
        showDocument(makeDocument(5));
        QContextMenuEvent byKeyboard(QContextMenuEvent::Keyboard, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view->viewport(), &byKeyboard);
        QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view->viewport(), &byMouse);
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(view->findChildren<QMenu *>().isEmpty());
    }

    // As a rich edit control does, the view draws its selection only while it has the
    // focus, and also while another window of the program has it (the find dialog after
    // a hit, where the window system keeps the main window inactive).
    void selectionShowsOnlyWithFocus()
    {
        showDocument(makeDocument(20));
        view->setCursorWidth(0);  // the blinking caret would make the pictures differ
        other->setFocus();
        QCoreApplication::processEvents();
        const QImage plain = view->viewport()->grab().toImage();
        view->setSelStart(0);
        view->setSelLength(40);
        QCoreApplication::processEvents();
        // Splitting the line at the selection may shift antialiasing by a shade, no more.
        QCOMPARE(strongDifferences(view->viewport()->grab().toImage(), plain), 0);
        view->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(strongDifferences(view->viewport()->grab().toImage(), plain) > 100);

        const QImage focused = view->viewport()->grab().toImage();
        QVERIFY(view->isSelectionDrawn());

        // Another window of the program taking the activation (the search dialog) takes
        // the focus too; the selection stays drawn as it was, and follows a new one.
        QWidget dialog;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(!view->hasFocus());
        QVERIFY(view->isSelectionDrawn());
        QCOMPARE(strongDifferences(view->viewport()->grab().toImage(), focused), 0);
        view->setSelStart(100);
        view->setSelLength(40);
        QCoreApplication::processEvents();
        QVERIFY(strongDifferences(view->viewport()->grab().toImage(), focused) > 100);
        view->setSelStart(0);
        view->setSelLength(40);
        QCoreApplication::processEvents();
        QCOMPARE(strongDifferences(view->viewport()->grab().toImage(), focused), 0);

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(QApplication::focusWidget(), view);
        QCOMPARE(strongDifferences(view->viewport()->grab().toImage(), focused), 0);
        // Back in its own window without the focus, it is hidden again.
        other->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(!view->isSelectionDrawn());
        QCOMPARE(strongDifferences(view->viewport()->grab().toImage(), plain), 0);
    }

    // A selection made by a find stands where no other window of the program covers the
    // view: scrolled on, or, near the start of the text, with room left above the text;
    // the room goes when the reader scrolls or the window goes. A view too small for it
    // shows the selection as usual.
    void selectionStandsClearOfOtherWindows_data()
    {
        QTest::addColumn<int>("paragraph");    // where the selection is
        QTest::addColumn<int>("coverHeight");  // of the view covered, at its top or bottom
        QTest::addColumn<bool>("below");
        QTest::addColumn<bool>("clear");
        QTest::newRow("near the start") << 1 << 120 << false << true;
        QTest::newRow("further on") << 60 << 120 << false << true;
        QTest::newRow("further on, covered below") << 60 << 120 << true << true;
        QTest::newRow("near the end") << 400 << 120 << false << true;
        QTest::newRow("too little left") << 60 << 1000 << false << false;
    }
    void selectionStandsClearOfOtherWindows()
    {
        QFETCH(int, paragraph);
        QFETCH(int, coverHeight);
        QFETCH(bool, below);
        QFETCH(bool, clear);
        showDocument(makeDocument(400));
        const QRect shown(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
        QWidget cover(nullptr, Qt::Dialog);
        const int coverTop = below ? shown.height() - coverHeight : 0;
        cover.setGeometry(QRect(shown.topLeft() + QPoint(20, coverTop), QSize(shown.width(), coverHeight)));
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        const QRect covered = cover.frameGeometry();

        const QTextBlock block = view->document()->findBlockByNumber(paragraph - 1);
        const int at = block.position() + int(block.text().indexOf(u"alpha"_qs));
        view->setSelStart(at);
        view->setSelLength(5);
        QCOMPARE(view->selText(), u"alpha"_qs);
        QCoreApplication::processEvents();
        QTextCursor c(view->document());
        c.setPosition(at);
        const QRect hit(view->viewport()->mapToGlobal(view->cursorRect(c).topLeft()), view->cursorRect(c).size());
        QVERIFY(caretInView());
        if (!clear) {
            QVERIFY(shown.contains(hit));
            return;
        }
        QVERIFY2(shown.contains(hit) && !covered.intersects(hit),
                 qPrintable(u"hit %1,%2 cover bottom %3"_qs.arg(hit.x()).arg(hit.y()).arg(covered.bottom())));

        // The room above the text goes when the reader scrolls, or when the window goes.
        if (paragraph == 1) {
            QVERIFY(view->viewport()->y() > covered.height() / 2);
            // A tooltip coming and going is not a window going.
            QToolTip::showText(view->mapToGlobal(QPoint(10, 10)), u"подсказка"_qs, view);
            QTRY_VERIFY(QToolTip::isVisible());
            QToolTip::hideText();
            QTRY_VERIFY(!QToolTip::isVisible());
            QVERIFY(view->viewport()->y() > covered.height() / 2);
            view->verticalScrollBar()->setValue(20);
            QCoreApplication::processEvents();
            QVERIFY(view->viewport()->y() < 5);
            view->setSelStart(at);
            view->setSelLength(5);
            QVERIFY(view->viewport()->y() > covered.height() / 2);
            cover.hide();
            QVERIFY(view->viewport()->y() < 5);
        }
    }

    // Read-only as it is, the view shows its caret while it has the focus.
    void caretIsDrawn()
    {
        showDocument(makeDocument(5));
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);  // no blinking: the caret stays on
        view->setSelStart(3);
        other->setFocus();
        view->setFocus();
        QCoreApplication::processEvents();
        const QImage withCaret = view->viewport()->grab().toImage();
        view->setCursorWidth(0);
        QCoreApplication::processEvents();
        const QImage withoutCaret = view->viewport()->grab().toImage();
        QApplication::setCursorFlashTime(flashTime);
        QVERIFY(strongDifferences(withCaret, withoutCaret) > 5);
    }

    // The real books, searched with and without case and whole words, in Cyrillic. The
    // words looked for are taken from the book itself.
    void findInRealBooks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("bit") << u"bit"_qs;
        QTest::newRow("psa") << u"psa"_qs;
        QTest::newRow("Ioan") << u"Ioan"_qs;
    }

    void findInRealBooks()
    {
        QFETCH(QString, code);
        QVERIFY2(!BookStream::find(code).isEmpty(), "no stored document for the code");
        BookStream stream(code);
        view->loadFromStream(stream);
        const QString raw = view->document()->toRawText();
        const int length = view->textLength();
        QCOMPARE(length, int(raw.size()));
        QVERIFY2(raw.contains(QChar(0x0430)), "the stored document holds no Cyrillic text");

        // A capitalised Cyrillic word of at least five letters.
        static const QRegularExpression word(u"(?<![\\p{L}\\p{N}\\p{M}])[А-ЯЁ][а-яё]{4,}(?![\\p{L}\\p{N}\\p{M}])"_qs);
        const QRegularExpressionMatch m = word.match(raw);
        QVERIFY(m.hasMatch());
        const QString w = m.captured();
        const int at = int(m.capturedStart());

        QCOMPARE(view->findText(w, 0, length, RichView::MatchCase | RichView::WholeWord), at);
        const int folded = view->findText(w.toLower(), 0, length, {});
        QVERIFY(folded >= 0 && folded <= at);
        QCOMPARE(raw.mid(folded, w.size()).toCaseFolded(), w.toCaseFolded());
        const int exact = view->findText(w.toLower(), 0, length, RichView::MatchCase);
        QVERIFY(exact != at);
        if (exact >= 0)
            QCOMPARE(raw.mid(exact, w.size()), w.toLower());

        // Its first four letters: found inside the word, but not as a whole word there.
        const QString stem = w.left(4);
        QCOMPARE(view->findText(stem, at, length - at, RichView::MatchCase), at);
        const int whole = view->findText(stem, at, length - at, RichView::MatchCase | RichView::WholeWord);
        QVERIFY(whole != at);
        if (whole >= 0) {
            QVERIFY(!raw.at(whole - 1).isLetterOrNumber());
            QVERIFY(whole + 4 == raw.size() || !raw.at(whole + 4).isLetterOrNumber());
        }

        // A word with ё: found by its capital Ё without case, and not when spelt with е.
        static const QRegularExpression yo(u"[а-я]+ё[а-я]*"_qs);
        const QRegularExpressionMatch y = yo.match(raw);
        if (y.hasMatch()) {
            const QString withYo = y.captured();
            const int yoAt = int(y.capturedStart());
            QVERIFY(view->findText(withYo.toUpper(), 0, length, {}) <= yoAt);
            QCOMPARE(view->findText(withYo.toUpper(), yoAt, length - yoAt, {}), yoAt);
            QString withE = withYo;
            withE.replace(u'ё', u'е');
            QVERIFY(view->findText(withE, yoAt, length - yoAt, {}) != yoAt);
        }

        QCOMPARE(view->findText(w.toUpper(), at, length - at, RichView::SelectFoundText), at);
        QCOMPARE(view->selText(), w);
    }
};

QTEST_MAIN(TestRichView)
#include "tst_richview.moc"
