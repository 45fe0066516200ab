// The search dialog driven through its real buttons over the real main window and books:
// finding forward, the options, the whole-Bible search from book to book, stopping it,
// the not-found box, and what survives hiding the dialog.
#include "BookStream.h"
#include "BookTexts.h"
#include "Catalogue.h"
#include "ContentsTree.h"
#include "FindDialog.h"
#include "Forms.h"
#include "GBEdit.h"
#include "ModalBoxes.h"
#include "ParallelLayout.h"
#include "ReadingState.h"
#include "RichView.h"
#include "RtfReader.h"
#include "SlavonicText.h"
#include "Startup.h"
#include "TForm1.h"
#include "VerseMap.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QResource>
#include <QTest>
#include <QTimer>

namespace {

// A text that occurs in no book.
const QString Nowhere = u"щъщыъы"_qs;

QString rawTextOf(int book)
{
    BookStream stream(QString::fromLatin1(BookCodes[book - 1]));
    return RtfReader::read(stream.bytes())->toRawText();
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

bool isWholeWordAt(const QString &text, qsizetype at, qsizetype length)
{
    return (at == 0 || !isWordChar(text[at - 1])) && (at + length >= text.size() || !isWordChar(text[at + length]));
}

// The first match at or after `from`, as the view's find is to give it.
int expectedFind(const QString &text, const QString &what, int from, bool matchCase, bool wholeWord)
{
    for (qsizetype at = from;; ++at) {
        at = text.indexOf(what, at, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        if (at < 0)
            return -1;
        if (!wholeWord || isWholeWordAt(text, at, what.size()))
            return int(at);
    }
}

// Cyrillic words of a text, without ё (whose case folding the test would have to guess).
QStringList wordsOf(const QString &text)
{
    static const QRegularExpression word(u"[а-яА-Я]+"_qs);
    QStringList words;
    for (const QRegularExpressionMatch &m : word.globalMatch(text))
        words << m.captured();
    return words;
}

// A small RTF document holding `text`, every letter outside ASCII as a \\u escape.
QByteArray rtfOf(const QString &text)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0 ";
    for (QChar c : text)
        rtf += c.unicode() < 128 ? QByteArray(1, char(c.unicode())) : "\\u" + QByteArray::number(c.unicode()) + '?';
    return rtf + '}';
}

// Counts the documents the view takes, that is the books loaded into it.
class LoadCounter : public QObject
{
public:
    explicit LoadCounter(RichView *view) : view(view) { view->installEventFilter(this); }
    ~LoadCounter() override
    {
        if (view)
            view->removeEventFilter(this);
    }
    QList<QTextDocument *> loads;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            if (auto *doc = qobject_cast<QTextDocument *>(static_cast<QChildEvent *>(event)->child()))
                loads << doc;
        return false;
    }

private:
    QPointer<RichView> view;
};

// The book whose plain text the view shows, or 0.
int bookShown(const RichView *view)
{
    const QString shown = view->document()->toRawText();
    for (int book = 1; book <= BookCount; ++book)
        if (BookTexts::text(book) == shown)
            return book;
    return 0;
}

struct BoxSeen
{
    int count = 0;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton, escapeButton;
};

// Answers every modal box that opens with `answer` until told to stop; any other modal
// box, or one while no answerer lives, fails the test at once.
class BoxAnswerer
{
public:
    BoxAnswerer(QMessageBox::StandardButton answer, BoxSeen *seen)
        : answering([this, answer, seen](QWidget *opened) {
              auto *box = qobject_cast<QMessageBox *>(opened);
              if (!box)
                  return;
              ++seen->count;
              seen->title = box->windowTitle();
              seen->text = box->text();
              seen->icon = box->icon();
              seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
              seen->escapeButton = box->escapeButton() ? box->escapeButton()->text() : QString();
              if (instead)
                  instead(box);
              else
                  box->button(answer)->click();
          })
    {
    }
    std::function<void(QMessageBox *)> instead;  // handles the box itself when set

private:
    ModalBoxes::Answering answering;
};

} // namespace

class TestFindDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TarvelWindows> windows;
    TForm2 *dialog = nullptr;
    RichView *view = nullptr;

    // Opens a book from the contents tree, as Enter on its node does.
    void openBook(int book)
    {
        const auto nodes = Form1->T->findItems(BookTitles[book - 1], Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!nodes.isEmpty());
        Form1->T->setCurrentItem(nodes.first());
        QTest::keyClick(Form1->T, Qt::Key_Return);
        QCOMPARE(ReadingState.CurrentCode.str(), QString::fromLatin1(BookCodes[book - 1]));
    }

    // "Найти текст": records the start and shows the dialog.
    void showDialog()
    {
        Form1->N1Click(Form1->N1);
        QVERIFY(dialog->isVisible());
    }

    void setOptions(bool matchCase, bool wholeBible, bool wholeWord)
    {
        dialog->CB1->setChecked(matchCase);
        dialog->CB2->setChecked(wholeBible);
        dialog->CB3->setChecked(wholeWord);
    }

    void find() { QTest::mouseClick(dialog->B1, Qt::LeftButton); }

    // Presses "Найти" until the not-found box comes (answered "OK"), at most limit + 1
    // times, and returns where each hit was selected.
    QList<int> hitsUntilTheBox(BoxSeen *seen, qsizetype limit)
    {
        QList<int> hits;
        BoxAnswerer answerer(QMessageBox::Ok, seen);
        while (seen->count == 0 && hits.size() <= limit) {
            find();
            if (seen->count == 0)
                hits << view->selStart();
        }
        return hits;
    }

    // A right press in the view; the pop-up menu it opens is closed without a command.
    void rightPressInView()
    {
        QTimer::singleShot(0, [] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
                menu->close();
        });
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(40, 40));
    }

    QString viewText() const { return view->document()->toRawText(); }

private slots:
    void initTestCase()
    {
        ModalBoxes::guard();
        QVERIFY(rawTextOf(1).size() > 100000);  // the real books, not stand-ins
    }

    // Every test starts as the program does: fresh windows, nothing opened, the reading
    // state at its initial values.
    void init()
    {
        ReadingState = TReadingState();
        windows = createWindows();
        dialog = windows->form2.get();
        view = Form1->r;
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void cleanup()
    {
        windows.reset();
        dialog = nullptr;
        view = nullptr;
    }

    void wholeBibleSearchRightAfterStartBeginsWithBook1()
    {
        QCOMPARE(ReadingState.CurrentBook, 0);
        const QString genesis = rawTextOf(1);
        const QString word = wordsOf(genesis.mid(genesis.size() / 2)).value(3);
        QVERIFY(word.size() >= 2);
        showDialog();
        setOptions(false, true, false);
        dialog->E->setText(word);
        find();
        QCOMPARE(ReadingState.CurrentBook, 1);
        QCOMPARE(ReadingState.CurrentCode.str(), u"bit"_qs);
        QCOMPARE(Form1->windowTitle(), u"Бытие"_qs);
        QCOMPARE(view->selStart(), expectedFind(genesis, word, 0, false, false));
        QCOMPARE(view->selText(), genesis.mid(view->selStart(), word.size()));
    }

    void designAndTabOrder()
    {
        QCOMPARE(dialog->windowTitle(), u"Поиск"_qs);
        // Above the main window, as its dialog; above every window only on Windows.
        QCOMPARE(bool(dialog->windowFlags() & Qt::WindowStaysOnTopHint), QGuiApplication::platformName() == u"windows");
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(dialog->parentWidget(), nullptr);
        QCOMPARE(dialog->size(), QSize(332, 76));
        QCOMPARE(dialog->pos(), QPoint(261, 0));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->E->size(), QSize(253, 42));
        QCOMPARE(dialog->E->title(), u"Искать текст"_qs);
        showDialog();
        if (!(dialog->windowFlags() & Qt::WindowStaysOnTopHint))
            QCOMPARE(dialog->windowHandle()->transientParent(), Form1->windowHandle());
        QCOMPARE(dialog->E->editLine()->width(), 243);
        QCOMPARE(dialog->B1->geometry(), QRect(256, 6, 76, 20));
        QCOMPARE(dialog->B2->geometry(), QRect(256, 27, 76, 19));
        // The check boxes stand where designed, as wide as designed or as their captions need.
        const auto fitted = [](QCheckBox *box, QRect designed) {
            designed.setWidth(std::max(designed.width(), box->sizeHint().width()));
            return designed;
        };
        QCOMPARE(dialog->CB1->geometry(), fitted(dialog->CB1, QRect(15, 43, 118, 17)));
        QCOMPARE(dialog->CB2->geometry(), fitted(dialog->CB2, QRect(143, 43, 107, 17)));
        QCOMPARE(dialog->CB3->geometry(), fitted(dialog->CB3, QRect(15, 59, 97, 17)));
        QCOMPARE(dialog->CB1->text(), u"С учётом регистра"_qs);
        QCOMPARE(dialog->CB2->text(), u"Во всей Библии"_qs);
        QCOMPARE(dialog->CB3->text(), u"Слово целиком"_qs);
        QCOMPARE(dialog->B2->text(), u"Отмена"_qs);
        QVERIFY(!dialog->B1->isDefault() && !dialog->B1->autoDefault());
        QVERIFY(!dialog->B2->isDefault() && !dialog->B2->autoDefault());
        QCOMPARE(dialog->font().family(), u"MS Sans Serif"_qs);
        // Screen readers see a dialog, not a "filler".
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog)->role(), QAccessible::Dialog);
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Name), u"Поиск"_qs);

        // (A window tied to the active main window counts as active to QWindow before it is.)
        QTRY_VERIFY(dialog->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), dialog->E->editLine());
        const QList<QWidget *> order = {dialog->CB1, dialog->CB2, dialog->CB3, dialog->B1, dialog->B2,
                                        dialog->E->editLine()};
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void selectedWordIsSearchedForAndItsNextOccurrenceFound()
    {
        openBook(1);
        const QString text = viewText();
        // A word of some length that occurs again further on.
        QString word;
        int first = -1;
        for (const QString &w : wordsOf(text.left(20000))) {
            if (w.size() < 5 || w != w.toLower())
                continue;
            first = expectedFind(text, w, 0, true, true);
            if (expectedFind(text, w, first + int(w.size()), false, false) > 0) {
                word = w;
                break;
            }
        }
        QVERIFY(!word.isEmpty());
        view->setSelStart(first);
        view->setSelLength(int(word.size()));
        showDialog();
        QCOMPARE(ReadingState.SearchText, word);
        QCOMPARE(dialog->E->text(), QString());
        QCOMPARE(dialog->B1->text(), u"Найти"_qs);
        find();
        QCOMPARE(dialog->E->text(), word);
        QCOMPARE(view->selStart(), expectedFind(text, word, first + int(word.size()), false, false));
        QCOMPARE(view->selLength(), word.size());
        QCOMPARE(dialog->B1->text(), u"Найти далее"_qs);
        QCOMPARE(ReadingState.SearchStart, first);  // a hit leaves it alone
        QCOMPARE(QApplication::focusWidget(), view);
        QVERIFY(dialog->isVisible());
    }

    void hitsNeverOverlapAndTheLastIsFollowedByTheBox()
    {
        // "аа" could match at every position of a run of "а"; the hits are taken end to end.
        QBuffer fixture;
        fixture.setData(rtfOf(u"ааа аааа"_qs));
        fixture.open(QIODevice::ReadOnly);
        view->loadFromStream(fixture);
        QCOMPARE(viewText(), u"ааа аааа"_qs);
        const QString what = u"аа"_qs;
        const QList<int> expected = {0, 4, 6};

        showDialog();
        dialog->E->setText(what);
        BoxSeen seen;
        const QList<int> hits = hitsUntilTheBox(&seen, expected.size());
        QCOMPARE(hits, expected);
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.title, u"Confirm"_qs);
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.text, u"Текст \""_qs + what + u"\" не найден. Продолжить диалог?"_qs);
        QCOMPARE(seen.defaultButton, u"OK"_qs);
        QCOMPARE(seen.escapeButton, u"Cancel"_qs);
        QVERIFY(dialog->isVisible());  // "OK" keeps it

        // Again the same box; "Cancel" (as Esc and the close box give it) hides the dialog.
        BoxSeen again;
        {
            BoxAnswerer answerer(QMessageBox::Cancel, &again);
            find();
        }
        QCOMPARE(again.count, 1);
        QCOMPARE(again.text, seen.text);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(view->selStart(), expected.last());
    }

    void caseAndWholeWord_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::newRow("neither") << false << false;
        QTest::newRow("case") << true << false;
        QTest::newRow("whole word") << false << true;
        QTest::newRow("both") << true << true;
    }
    void caseAndWholeWord()
    {
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        openBook(40);
        const QString text = viewText();
        // A lower-case word whose first occurrence, ignoring case and word ends, is
        // capitalised and inside a longer word, so that each option moves the hit.
        QString word;
        for (const QString &w : wordsOf(text)) {
            const QString lower = w.toLower();
            if (lower.size() < 3 || lower.contains(u'ё'))
                continue;
            const int any = expectedFind(text, lower, 0, false, false);
            if (text.mid(any, lower.size()) != lower && !isWholeWordAt(text, any, lower.size())
                && expectedFind(text, lower, 0, true, true) > any) {
                word = lower;
                break;
            }
        }
        QVERIFY2(!word.isEmpty(), "no word fit for the table");
        const int expected = expectedFind(text, word, 0, matchCase, wholeWord);
        QVERIFY(expected >= 0);

        showDialog();
        setOptions(matchCase, false, wholeWord);
        dialog->E->setText(word);
        find();
        QCOMPARE(view->selStart(), expected);
        QCOMPARE(view->selLength(), word.size());
        QCOMPARE(QApplication::focusWidget(), view);
    }

    void wholeBibleSearchGoesOnUntilTheBookWithTheText()
    {
        // A word of book k + 2 that books k and k + 1 do not hold; k + 1 is "Книга Товита *".
        const int k = 17;
        const QString inK = rawTextOf(k), inK1 = rawTextOf(k + 1), inK2 = rawTextOf(k + 2);
        QString word;
        for (const QString &w : wordsOf(inK2)) {
            if (w.size() >= 6 && !inK.contains(w, Qt::CaseInsensitive) && !inK1.contains(w, Qt::CaseInsensitive)) {
                word = w;
                break;
            }
        }
        QVERIFY(!word.isEmpty());
        openBook(k);
        showDialog();
        setOptions(false, true, false);
        dialog->E->setText(word);
        QStringList captions;
        const auto watch = connect(Form1, &QWidget::windowTitleChanged, [&](const QString &c) { captions << c; });
        find();
        disconnect(watch);
        QVERIFY(captions.contains(BookTitles[k]));
        QCOMPARE(BookTitles[k], u"Книга Товита *"_qs);
        QCOMPARE(Form1->windowTitle(), BookTitles[k + 1]);
        QCOMPARE(ReadingState.CurrentBook, k + 2);
        QCOMPARE(ReadingState.CurrentCode.str(), QString::fromLatin1(BookCodes[k + 1]));
        QCOMPARE(ReadingState.SearchStart, 0);
        QCOMPARE(view->selStart(), expectedFind(viewText(), word, 0, false, false));
        QCOMPARE(view->selText().toLower(), word.toLower());
        QCOMPARE(QApplication::focusWidget(), view);
    }

    void wholeBibleSearchWithNoHitEndsOnTheLastBook()
    {
        openBook(74);
        showDialog();
        setOptions(false, true, false);
        dialog->E->setText(Nowhere);
        BoxSeen seen;
        int loads = 0;
        const auto watch = connect(Form1, &QWidget::windowTitleChanged, [&] { ++loads; });
        {
            BoxAnswerer answerer(QMessageBox::Ok, &seen);
            find();
            QCOMPARE(seen.count, 1);
            QCOMPARE(ReadingState.CurrentBook, 78);
            QCOMPARE(ReadingState.SearchStart, 0);
            QCOMPARE(ReadingState.CurrentCode.str(), u"Apok"_qs);
            QCOMPARE(Form1->windowTitle(), BookTitles[76]);
            QVERIFY(loads >= 3);
            QVERIFY(dialog->isVisible());

            // Again, with no press in the view: book 77 once more, then the box at once.
            loads = 0;
            find();
            QCOMPARE(seen.count, 2);
            QCOMPARE(ReadingState.CurrentBook, 79);
            QCOMPARE(loads, 0);
        }
        disconnect(watch);
        // Showing the dialog anew brings the count back to the book on display.
        dialog->hide();
        showDialog();
        QCOMPARE(ReadingState.CurrentBook, 77);
    }

    // Escape is "Отмена" (a departure from the design, where Escape presses no button).
    void cancelStopsAWholeBibleSearchAtTheNextBook_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Отмена") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelStopsAWholeBibleSearchAtTheNextBook()
    {
        QFETCH(bool, byEscape);
        openBook(70);
        showDialog();
        setOptions(false, true, false);
        dialog->E->setText(Nowhere);
        const auto watch = connect(Form1, &QWidget::windowTitleChanged, [&](const QString &caption) {
            if (caption == BookTitles[70])  // book 71 has been loaded
                QTimer::singleShot(0, dialog->B2, [this, byEscape] {
                    if (byEscape)
                        QTest::keyClick(dialog->E->editLine(), Qt::Key_Escape);
                    else
                        QTest::mouseClick(dialog->B2, Qt::LeftButton);
                });
        });
        BoxSeen seen;
        {
            BoxAnswerer answerer(QMessageBox::Ok, &seen);
            find();
        }
        disconnect(watch);
        QCOMPARE(seen.count, 0);
        QVERIFY(!dialog->isVisible());
        QVERIFY(ReadingState.SearchStopped);
        // The book searched when "Отмена" came is finished; the next is loaded, not searched.
        QCOMPARE(ReadingState.CurrentBook, 72);
        QCOMPARE(Form1->windowTitle(), BookTitles[71]);
        QCOMPARE(view->selLength(), 0);
    }

    void bookOpenedFromTheTreeIsSearchedFromItsStart()
    {
        // The end of the Psalter recorded as the start, then Ruth opened with the dialog
        // left open: Ruth is searched from its beginning, every one of its hits found.
        openBook(22);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        rightPressInView();
        QCOMPARE(ReadingState.SearchStart, view->textLength());
        showDialog();
        openBook(8);
        QVERIFY(dialog->isVisible());
        QCOMPARE(ReadingState.CurrentBook, 8);
        QCOMPARE(ReadingState.SearchStart, 0);
        const QString ruth = viewText();
        QList<int> expected;
        for (int at = expectedFind(ruth, u"Руфь"_qs, 0, false, false); at >= 0;
             at = expectedFind(ruth, u"Руфь"_qs, at + 4, false, false))
            expected << at;
        QCOMPARE(expected.size(), 13);
        dialog->E->setText(u"Руфь"_qs);
        BoxSeen seen;
        const QList<int> hits = hitsUntilTheBox(&seen, expected.size());
        QCOMPARE(hits, expected);

        // A right press in Genesis, then 2 John opened: the whole Bible is searched on
        // after 2 John, not after Genesis.
        openBook(1);
        rightPressInView();
        QCOMPARE(ReadingState.CurrentBook, 1);
        openBook(60);
        const QString word = u"Моисей"_qs;
        int next = 0;
        for (int book = 61; book <= BookCount && !next; ++book)
            if (BookTexts::text(book).contains(word, Qt::CaseInsensitive))
                next = book;
        QVERIFY(next > 60);
        QVERIFY(!viewText().contains(word, Qt::CaseInsensitive));
        dialog->CB2->setChecked(true);
        dialog->E->setText(word);
        find();
        QCOMPARE(ReadingState.CurrentBook, next);
        QCOMPARE(Form1->windowTitle(), BookTitles[next - 1]);
        QCOMPARE(bookShown(view), next);
        QCOMPARE(view->selStart(), expectedFind(viewText(), word, 0, false, false));
    }

    void bookOpenedFromTheTreeStopsARunningWholeBibleSearch()
    {
        openBook(1);
        showDialog();
        setOptions(false, true, false);
        dialog->E->setText(Nowhere);
        bool opened = false;
        const auto watch = connect(Form1, &QWidget::windowTitleChanged, [&](const QString &caption) {
            if (caption == BookTitles[9] && !opened) {  // the search has reached book 10
                opened = true;
                QTimer::singleShot(0, Form1, [this] { openBook(30); });
            }
        });
        BoxSeen seen;
        LoadCounter counter(view);
        {
            BoxAnswerer answerer(QMessageBox::Ok, &seen);
            find();
        }
        disconnect(watch);
        QVERIFY(opened);
        QCOMPARE(seen.count, 0);
        QCOMPARE(counter.loads.size(), 1);  // the tree's, and no other after it
        QCOMPARE(bookShown(view), 30);
        QCOMPARE(Form1->windowTitle(), BookTitles[29]);
        QCOMPARE(ReadingState.CurrentBook, 30);
        QCOMPARE(ReadingState.CurrentCode.str(), QString::fromLatin1(BookCodes[29]));
        QCOMPARE(ReadingState.SearchStart, 0);
        QVERIFY(dialog->isVisible());
    }

    void theViewHoldsEveryBooksPlainText()
    {
        // The whole-Bible search decides on these texts which book to load; they must be
        // the view's own, character for character, or it would pass over a hit.
        for (int book = 1; book <= BookCount; ++book) {
            openBook(book);
            QCOMPARE(viewText(), BookTexts::text(book));
            QCOMPARE(view->textLength(), BookTexts::text(book).size());
            // The text the build stored, read in place, not one made afresh.
            const QResource stored(u":/booktexts/"_qs + QString::fromLatin1(BookCodes[book - 1]).toUpper());
            QCOMPARE(static_cast<const void *>(BookTexts::text(book).constData()),
                     static_cast<const void *>(stored.data()));
        }
    }

    void aHitInTheLastBookLoadsNoBookInBetween()
    {
        // A word of book 77 that no other book holds, as the view's find would look for it.
        QString word;
        for (const QString &w : wordsOf(BookTexts::text(BookCount))) {
            bool elsewhere = false;
            for (int book = 1; book < BookCount && !elsewhere; ++book)
                elsewhere = BookTexts::text(book).contains(w, Qt::CaseInsensitive);
            if (w.size() >= 5 && !elsewhere) {
                word = w;
                break;
            }
        }
        QVERIFY(!word.isEmpty());
        openBook(1);
        showDialog();
        setOptions(false, true, false);
        dialog->E->setText(word);
        QStringList captions;
        const auto watch = connect(Form1, &QWidget::windowTitleChanged, [&](const QString &c) { captions << c; });
        LoadCounter counter(view);
        find();
        disconnect(watch);
        QCOMPARE(counter.loads.size(), 1);
        QCOMPARE(bookShown(view), BookCount);
        QCOMPARE(ReadingState.CurrentBook, BookCount);
        QCOMPARE(ReadingState.SearchStart, 0);
        QCOMPARE(Form1->windowTitle(), BookTitles[BookCount - 1]);
        QCOMPARE(view->selStart(), expectedFind(viewText(), word, 0, false, false));
        QCOMPARE(view->selText(), word);
        QCOMPARE(dialog->B1->text(), u"Найти далее"_qs);
        QCOMPARE(QApplication::focusWidget(), view);
        // Every book passed is named on the way.
        for (int book = 2; book <= BookCount; ++book)
            QVERIFY(captions.contains(BookTitles[book - 1]));
    }

    void onePressStepsThroughNoMoreThanTheBooksLeft()
    {
        // A handler that puts the search back to book 1 whenever events are let through.
        // Pressed once, the search still ends: after as many steps as there were books,
        // on a book that the view, the caption and the reading state all agree on.
        openBook(1);
        showDialog();
        setOptions(false, true, false);
        dialog->E->setText(Nowhere);
        int resets = 0;
        QTimer back;
        back.setInterval(0);
        connect(&back, &QTimer::timeout, [&] {
            ReadingState.CurrentBook = 1;
            ++resets;
        });
        BoxSeen seen;
        LoadCounter counter(view);
        {
            BoxAnswerer answerer(QMessageBox::Ok, &seen);
            back.start();
            find();
            back.stop();
        }
        QVERIFY(resets >= BookCount);
        QVERIFY(counter.loads.size() <= 1);
        QCOMPARE(seen.count, 0);
        const int book = FindBookByCode(ReadingState.CurrentCode);
        QCOMPARE(bookShown(view), book);
        QCOMPARE(Form1->windowTitle(), BookTitles[book - 1]);
    }

    void clearingWholeBibleWhileItRunsAsksInTheBookReached()
    {
        openBook(40);
        showDialog();
        setOptions(false, true, false);
        dialog->E->setText(Nowhere);
        const auto watch = connect(Form1, &QWidget::windowTitleChanged, [&](const QString &caption) {
            if (caption == BookTitles[44])
                QTimer::singleShot(0, dialog, [this] { dialog->CB2->setChecked(false); });
        });
        BoxSeen seen;
        {
            BoxAnswerer answerer(QMessageBox::Ok, &seen);
            find();
        }
        disconnect(watch);
        QCOMPARE(seen.count, 1);
        QCOMPARE(ReadingState.CurrentBook, 45);
        QCOMPARE(bookShown(view), 45);
        QCOMPARE(Form1->windowTitle(), BookTitles[44]);
        QVERIFY(dialog->isVisible());
    }

    void closeBoxStopsAWholeBibleSearchAtTheNextBook()
    {
        openBook(40);
        showDialog();
        setOptions(false, true, false);
        dialog->E->setText(Nowhere);
        int loadsAtTheStop = -1;
        LoadCounter counter(view);
        const auto watch = connect(Form1, &QWidget::windowTitleChanged, [&](const QString &caption) {
            if (caption == BookTitles[44])  // book 45 reached
                QTimer::singleShot(0, dialog, [&] {
                    loadsAtTheStop = int(counter.loads.size());
                    dialog->close();
                });
        });
        BoxSeen seen;
        {
            BoxAnswerer answerer(QMessageBox::Ok, &seen);
            find();
        }
        disconnect(watch);
        QCOMPARE(seen.count, 0);
        QVERIFY(!dialog->isVisible());
        QVERIFY(ReadingState.SearchStopped);
        // The book after the one being searched is shown and named, not searched; nothing
        // is loaded after it.
        QCOMPARE(loadsAtTheStop, 0);
        QCOMPARE(counter.loads.size(), 1);
        QCOMPARE(ReadingState.CurrentBook, 46);
        QCOMPARE(bookShown(view), 46);
        QCOMPARE(Form1->windowTitle(), BookTitles[45]);
        QCOMPARE(view->selLength(), 0);
    }

    void hidingAndShowingResetsTheBoxButKeepsTheOptions()
    {
        openBook(61);
        showDialog();
        dialog->E->setText(wordsOf(viewText()).value(0));
        find();
        QCOMPARE(dialog->B1->text(), u"Найти далее"_qs);
        setOptions(true, true, true);
        QTest::mouseClick(dialog->B2, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(ReadingState.SearchStopped);
        showDialog();
        QVERIFY(!ReadingState.SearchStopped);
        QCOMPARE(dialog->E->text(), QString());
        QCOMPARE(dialog->B1->text(), u"Найти"_qs);
        QVERIFY(dialog->CB1->isChecked() && dialog->CB2->isChecked() && dialog->CB3->isChecked());

        // The close box hides it just the same; showing it while visible changes nothing.
        dialog->E->setText(u"ab"_qs);
        Form1->N1Click(Form1->N1);
        QCOMPARE(dialog->E->text(), u"ab"_qs);
        dialog->close();
        QVERIFY(!dialog->isVisible());
        QVERIFY(ReadingState.SearchStopped);
    }

    // Enter in the box starts no search; Escape, anywhere in the dialog, is "Отмена".
    void enterInTheBoxPressesNothingAndEscapeCancels()
    {
        openBook(61);
        showDialog();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        const QString word = wordsOf(viewText()).value(0);
        dialog->E->setText(word);
        BoxSeen seen;
        {
            BoxAnswerer answerer(QMessageBox::Ok, &seen);
            QTest::keyClick(dialog->E->editLine(), Qt::Key_Return);
            QTest::keyClick(dialog->E->editLine(), Qt::Key_Enter);
            QApplication::processEvents();
        }
        QCOMPARE(seen.count, 0);
        QCOMPARE(view->selLength(), 0);
        QCOMPARE(dialog->B1->text(), u"Найти"_qs);
        QVERIFY(dialog->isVisible());
        for (QWidget *focused : {static_cast<QWidget *>(dialog->E->editLine()), static_cast<QWidget *>(dialog->CB2),
                                 static_cast<QWidget *>(dialog->B1)}) {
            showDialog();
            focused->setFocus();
            QVERIFY(!ReadingState.SearchStopped);
            QTest::keyClick(focused, Qt::Key_Escape);
            QVERIFY(!dialog->isVisible());
            QVERIFY(ReadingState.SearchStopped);
        }
        QCOMPARE(view->selLength(), 0);
    }

    void boxOpenWhenTheMainWindowClosesAnswersCancel()
    {
        // A main window of its own, so that the real one stays for the next test.
        TForm1 *const main = Form1;
        TForm1 spare;
        Form1 = &spare;
        spare.show();
        showDialog();
        dialog->E->setText(Nowhere);
        BoxSeen seen;
        {
            BoxAnswerer answerer(QMessageBox::Ok, &seen);
            answerer.instead = [](QMessageBox *) { Form1->close(); };
            find();
        }
        Form1 = main;
        QCOMPARE(seen.count, 1);
        QVERIFY(!dialog->isVisible());  // answered "Cancel"
    }

    void closingTheMainWindowEndsAWholeBibleSearch()
    {
        openBook(1);
        showDialog();
        setOptions(false, true, false);
        dialog->E->setText(Nowhere);
        const auto watch = connect(Form1, &QWidget::windowTitleChanged, [&](const QString &caption) {
            if (caption == BookTitles[2])
                QTimer::singleShot(0, Form1, [] { Form1->close(); });
        });
        BoxSeen seen;
        {
            BoxAnswerer answerer(QMessageBox::Ok, &seen);
            find();
            QVERIFY(Form1->isClosing());
            // Closed while book 3 was searched: book 4 is not loaded any more.
            QCOMPARE(ReadingState.CurrentCode.str(), QString::fromLatin1(BookCodes[2]));
            QCOMPARE(seen.count, 0);

            // Once closed, a miss asks nothing and closes the dialog; no book is loaded.
            dialog->show();
            dialog->CB2->setChecked(false);
            find();
            QCOMPARE(seen.count, 0);
            QVERIFY(!dialog->isVisible());
            dialog->show();
            dialog->CB2->setChecked(true);
            find();
            QCOMPARE(seen.count, 0);
            QCOMPARE(ReadingState.CurrentBook, 4);
            QCOMPARE(ReadingState.CurrentCode.str(), QString::fromLatin1(BookCodes[2]));
        }
        disconnect(watch);
    }

    // With two columns the dialog offers the text to search, in a row of its own; the
    // Church Slavonic text is searched in the second column, through the following books
    // too; off, the dialog is the design's again and searches the Synodal text.
    void textChoiceWhileTwoColumnsAreShown()
    {
        QVERIFY(!dialog->textChoice());
        const int john = FindBookByCode(u"Ioan"_qs);
        openBook(john);
        Form1->N5Click(Form1->N5);
        QVERIFY(view->parallelLayout());
        showDialog();
        QComboBox *choice = dialog->textChoice();
        QVERIFY(choice && choice->isVisible());
        QStringList items;
        for (int i = 0; i < choice->count(); ++i)
            items << choice->itemText(i);
        QCOMPARE(items, (QStringList{u"Синодальный"_qs, u"Церковнославянский"_qs, u"Оба"_qs}));
        QCOMPARE(choice->currentIndex(), 0);
        QCOMPARE(choice->accessibleName(), u"Какой текст"_qs);
        QVERIFY(dialog->height() > 76);
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QVERIFY(dialog->rect().contains(choice->geometry()));
        QVERIFY(choice->geometry().top() >= 76);
        QTRY_VERIFY(dialog->isActiveWindow());
        dialog->CB3->setFocus();
        QTest::keyClick(dialog->CB3, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), choice);

        // A word of the Church Slavonic text that the Synodal text never has.
        const QString word = u"глаголаше"_qs;
        for (int book = 1; book <= BookCount; ++book)
            QVERIFY(!BookTexts::text(book).contains(word, Qt::CaseInsensitive));
        const SlavonicText &johns = SlavonicText::forBook(john);
        const int first = int(johns.text().indexOf(word));
        QVERIFY(first > 0);
        choice->setCurrentIndex(1);
        setOptions(false, true, false);
        dialog->E->setText(word);
        find();
        const ParallelLayout *layout = view->parallelLayout();
        QCOMPARE(ReadingState.CurrentCode.str(), u"Ioan"_qs);
        QCOMPARE(view->textCursor().selectionStart(), layout->slavonicToParallel(first));
        QCOMPARE(view->textCursor().selectedText(), word);
        QCOMPARE(layout->columnAt(view->textCursor().position()), ParallelLayout::SlavonicColumn);
        QCOMPARE(dialog->B1->text(), u"Найти далее"_qs);
        QCOMPARE(QApplication::focusWidget(), view);
        find();
        QCOMPARE(view->textCursor().selectionStart(),
                 view->parallelLayout()->slavonicToParallel(int(johns.text().indexOf(word, first + 1))));

        // From the end of the book: the next book whose Church Slavonic text holds it.
        int next = john + 1;
        while (next <= BookCount && !SlavonicText::forBook(next).text().contains(word))
            ++next;
        QVERIFY(next <= BookCount);
        const VerseMap &map = VerseMap::forBook(john);
        QVERIFY(!johns.verseText(johns.map().size() - 1).contains(word));
        view->setSelStart(map.at(map.size() - 1).end);
        showDialog();
        QVERIFY(choice->isVisible());
        QCOMPARE(choice->currentIndex(), 1);
        dialog->E->setText(word);
        find();
        QCOMPARE(ReadingState.CurrentCode.str(), QString::fromLatin1(BookCodes[next - 1]));
        QCOMPARE(Form1->windowTitle(), BookTitles[next - 1]);
        QVERIFY(view->parallelLayout());
        const SlavonicText &nexts = SlavonicText::forBook(next);
        QCOMPARE(view->textCursor().selectionStart(),
                 view->parallelLayout()->slavonicToParallel(int(nexts.text().indexOf(word))));
        QCOMPARE(view->textCursor().selectedText(), word);

        // One column: the design's dialog, the Synodal text searched whatever was chosen.
        Form1->N5Click(Form1->N5);
        QVERIFY(!view->parallelLayout());
        QVERIFY(!choice->isVisibleTo(dialog));
        QCOMPARE(dialog->size(), QSize(332, 76));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        openBook(john);
        showDialog();
        setOptions(false, false, false);
        dialog->E->setText(u"Иисус"_qs);
        find();
        QCOMPARE(view->selStart(), expectedFind(viewText(), u"Иисус"_qs, 0, false, false));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestFindDialog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_finddialog.moc"
