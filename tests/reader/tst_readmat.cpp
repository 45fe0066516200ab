// Book loading through the main window's ReadMat, driven as the tree and the search
// drive it: through the reading state, on a real shown window and the real books.
#include "BookStream.h"
#include "Catalogue.h"
#include "ContentsTree.h"
#include "Errors.h"
#include "Forms.h"
#include "ReadingState.h"
#include "RichView.h"
#include "RtfReader.h"
#include "TForm1.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {
// Reads the book directly through BookStream and RtfReader, with no window involved, so the result
// serves as the expected text for what ReadMat puts on display.
QString rawTextOf(const QString &code)
{
    BookStream stream(code);
    return RtfReader::read(stream.bytes())->toRawText();
}
} // namespace

class TestReadMat : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    // ReadMat takes no arguments: the code and the caption reach it through the global
    // ReadingState, so both must be set before the call. An exception from ReadMat passes through
    // to the test.
    void readBook(const QString &code, const QString &caption)
    {
        ReadingState.CurrentCode = code;
        ReadingState.ChosenNodeText = caption;
        form->ReadMat();
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the book, caption or selection of the one before.
    void init()
    {
        ReadingState = TReadingState();
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Focus starts on T, so a later check that r has it proves that the load moved it.
        form->T->setFocus();
    }

    // The global Form1 is cleared first, so it never points to a destroyed window.
    void cleanup()
    {
        Form1 = nullptr;
        form.reset();
    }

    void loadShowsTheBookFromItsStart()
    {
        readBook(u"bit"_qs, BookTitles[0]);
        QCOMPARE(form->windowTitle(), BookTitles[0]);
        QCOMPARE(form->r->document()->toRawText(), rawTextOf(u"BIT"_qs));
        QCOMPARE(form->r->selStart(), 0);
        QCOMPARE(form->r->selLength(), 0);
        QCOMPARE(QApplication::focusWidget(), form->r);

        // Loading the book on display again, under a group's text, starts it afresh.
        form->r->setSelStart(5000);
        form->r->setSelLength(20);
        // The selection, the scrolled view and the focus on T all differ from a fresh load, so a
        // reload that did nothing would fail the checks below.
        form->r->verticalScrollBar()->setValue(form->r->verticalScrollBar()->maximum() / 2);
        form->T->setFocus();
        // Same code, other caption: the title must follow ChosenNodeText, not the book.
        readBook(u"bit"_qs, u"Ветхий Завет"_qs);
        QCOMPARE(form->windowTitle(), u"Ветхий Завет"_qs);
        QCOMPARE(form->r->selStart(), 0);
        QCOMPARE(form->r->selLength(), 0);
        QCOMPARE(form->r->verticalScrollBar()->value(), 0);
        QCOMPARE(QApplication::focusWidget(), form->r);
    }

    void codesAreFoundWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored");
        QTest::newRow("1ioan") << u"1ioan"_qs << u"1IOAN"_qs;
        QTest::newRow("2Ioan") << u"2Ioan"_qs << u"2IOAN"_qs;
        QTest::newRow("3Ioan") << u"3Ioan"_qs << u"3IOAN"_qs;
        QTest::newRow("BIT") << u"BIT"_qs << u"BIT"_qs;
        QTest::newRow("psa") << u"psa"_qs << u"PSA"_qs;
    }

    void codesAreFoundWithoutRegardToCase()
    {
        QFETCH(QString, code);
        QFETCH(QString, stored);
        readBook(code, u"node"_qs);
        QCOMPARE(form->r->document()->toRawText(), rawTextOf(stored));
        QCOMPARE(form->r->selStart(), 0);
    }

    void missingDocumentChangesNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // The empty code stands between two spaces, hence the double space in the message.
        QTest::newRow("empty code") << QString() << u"Resource  not found"_qs;
        QTest::newRow("unknown code") << u"xyz"_qs << u"Resource xyz not found"_qs;
        QTest::newRow("not a code") << u"../BIT"_qs << u"Resource ../BIT not found"_qs;
    }

    void missingDocumentChangesNothing()
    {
        readBook(u"Ruf"_qs, BookTitles[7]);
        form->r->setSelStart(30);
        form->r->setSelLength(4);
        form->T->setFocus();
        // The pointer is kept as well as the text, since a failed load must not even swap in an
        // equal document.
        QTextDocument *doc = form->r->document();
        const QString text = doc->toRawText();

        QFETCH(QString, code);
        QFETCH(QString, message);
        try {
            readBook(code, u"Другой"_qs);
            // QFAIL ends the test here, so the checks after the catch run only when
            // ResourceNotFound was thrown.
            QFAIL("the load went through");
        } catch (const ResourceNotFound &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(form->windowTitle(), BookTitles[7]);
        QCOMPARE(form->r->document(), doc);
        QCOMPARE(doc->toRawText(), text);
        QCOMPARE(form->r->selStart(), 30);
        QCOMPARE(form->r->selLength(), 4);
        QCOMPARE(QApplication::focusWidget(), form->T);
    }

    // With no earlier book to fall back on, the failed load must leave the caption the form was
    // built with and an empty document.
    void emptyCodeBeforeAnyBookLeavesTheDesign()
    {
        const QString caption = form->windowTitle();
        QVERIFY_THROWS_EXCEPTION(ResourceNotFound, readBook(QString(), u"Ветхий Завет"_qs));
        QCOMPARE(form->windowTitle(), caption);
        QVERIFY(form->r->document()->isEmpty());
    }

    // A load started from inside another load's message processing (a second activation
    // while the first book is still coming up) runs to its end first; the outer load then
    // finishes on the content the nested one left.
    void nestedLoadEndsWithTheSecondBook()
    {
        bool nestedRan = false;
        QString captionSeenInside;
        // A zero timer fires only once events are processed, and the test itself never does that
        // before its checks. So nestedRan turns true only if ReadMat processes events while
        // loading psa.
        QTimer::singleShot(0, form.get(), [&] {
            captionSeenInside = form->windowTitle();
            nestedRan = true;
            readBook(u"Mat"_qs, BookTitles[50]);
            form->r->setSelStart(100);  // the outer load puts the caret back at 0
        });
        readBook(u"psa"_qs, BookTitles[21]);
        QVERIFY(nestedRan);
        QCOMPARE(captionSeenInside, BookTitles[21]);  // the outer book's caption was already up
        // The outer load set its caption before the nested one ran and must not set it again
        // afterwards, or the title would be BookTitles[21] over the text of Mat.
        QCOMPARE(form->windowTitle(), BookTitles[50]);
        QCOMPARE(form->r->document()->toRawText(), rawTextOf(u"MAT"_qs));
        // The nested call left the caret at 100, so 0 shows that the outer load resets the
        // selection after its event processing.
        QCOMPARE(form->r->selStart(), 0);
        QCOMPARE(form->r->selLength(), 0);
        QCOMPARE(QApplication::focusWidget(), form->r);
    }
};

// Supplies main with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file, not in a header.
QTEST_MAIN(TestReadMat)
#include "tst_readmat.moc"
