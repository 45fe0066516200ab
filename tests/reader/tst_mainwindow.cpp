// The main window driven through real widget events: its design, opening books from
// the contents tree, the text view's key and mouse handling, the pop-up menu.
#include "BookStream.h"
#include "Catalogue.h"
#include "ContentsTree.h"
#include "Forms.h"
#include "ReadingState.h"
#include "RichView.h"
#include "RtfReader.h"
#include "TForm1.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace {
// Sends synthesized mouse and key events to a real TForm1 and checks both the widgets and the
// global ReadingState. A double-click or Enter on a tree node loads a book into the view and sets
// the caption, the book's code and the search start. A press in the view records the selection,
// its start and the book for the next search, and a right press opens the pop-up menu as well,
// whose commands show Form2 or Form3. init() builds the windows afresh and cleanup() destroys
// them, so a test must open the book it needs by itself.
const QString DesignCaption = u"Священные книги Ветхого и Нового Заветa"_qs;

// Reads the book straight through the stream and the RTF reader, without the window, so a
// comparison shows a wrong, stale or half-loaded text. Both sides must use toRawText():
// toPlainText() would replace Qt's paragraph separators and some blanks.
QString rawTextOf(const QString &code)
{
    BookStream stream(code);
    return RtfReader::read(stream.bytes())->toRawText();
}

// A leaf counts as a book and a node with children as a group. The iterator walks the tree in
// display order, which lets the tests use one index n for the node, BookTitles[n] and
// BookCodes[n].
QList<QTreeWidgetItem *> bookNodes(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->childCount() == 0)
            nodes << *it;
    return nodes;
}

// Gives the first match, or null when there is none. Callers use the result at once, so the text
// must equal the node's to the character, as in "Екклезиаста,или" with no blank after the comma.
QTreeWidgetItem *nodeWithText(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}
} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before and
// cleanup() after each test, and once more for each row of a _data table.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    // A bare widget is enough here: the tests ask whether the search command shows Form2, not what
    // a search does.
    std::unique_ptr<QWidget> searchDialog;
    // Must be a QDialog, since the test of the "О программе" command expects it to run modally and
    // ends it with reject().
    std::unique_ptr<QDialog> aboutDialog;

    // Selects the node and double-clicks it where the tree shows it.
    void doubleClickNode(QTreeWidgetItem *node)
    {
        // A node under a collapsed parent has no rectangle on the screen to click. The node itself
        // is not expanded, so a test can watch a group toggle by the double-click alone.
        for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        form->T->scrollToItem(node);
        // Taken after the scrolling, because the rectangle is in viewport coordinates and moves
        // with the contents.
        const QRect rect = form->T->visualItemRect(node);
        const QPoint at(rect.left() + 10, rect.center().y());  // on the text, wherever it is scrolled
        // The plain click selects the node first, as the first half of a real double-click does.
        QTest::mouseClick(form->T->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(form->T->viewport(), Qt::LeftButton, {}, at);
    }

    // Presses a button in the view and, if a pop-up menu opens, reports where and
    // closes it (choosing `choose` when given).
    QPoint pressInView(Qt::MouseButton button, QPoint at, QAction *choose = nullptr)
    {
        // Stays (-1, -1) when no menu opens; callers compare with this value to show that a press
        // was ignored.
        QPoint menuAt(-1, -1);
        // Queued before the press: an open menu holds the press until it closes, so code placed
        // after mousePress() would come too late to close it.
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                // A pop-up is a window of its own, so this is a position on the screen, comparable
                // with frameGeometry().
                menuAt = menu->pos();
                if (choose)
                    menu->setActiveAction(choose);
                // Either branch closes the menu, Return by triggering the active action; otherwise
                // the press would never come back.
                if (choose)
                    QTest::keyClick(menu, Qt::Key_Return);
                else
                    menu->close();
            }
        });
        QTest::mousePress(form->r->viewport(), button, {}, at);
        QTest::mouseRelease(form->r->viewport(), button, {}, at);
        return menuAt;
    }

private slots:
    // Runs before each test and each data row.
    void init()
    {
        // The state is global and outlives the window; without the reset a test would start with
        // the book and search of the one before.
        ReadingState = TReadingState();
        form = std::make_unique<TForm1>();
        // The globals only point to the windows; the unique_ptr members own them.
        Form1 = form.get();
        searchDialog = std::make_unique<QWidget>();
        Form2 = searchDialog.get();
        aboutDialog = std::make_unique<QDialog>();
        Form3 = aboutDialog.get();
        form->show();
        form->activateWindow();
        // The tests check QApplication::focusWidget(), which is meaningful only once the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    // Undoes init() in reverse. Each global is cleared before its window is destroyed, so code run
    // by the destruction finds null and not a dangling pointer.
    void cleanup()
    {
        Form3 = nullptr;
        aboutDialog.reset();
        Form2 = nullptr;
        searchDialog.reset();
        Form1 = nullptr;
        form.reset();
    }

    void design()
    {
        QCOMPARE(form->windowTitle(), DesignCaption);
        QCOMPARE(form->frameGeometry().topLeft(), QPoint(175, 154));
        QCOMPARE(form->size(), QSize(536, 348));
        QCOMPARE(form->T->width(), 153);
        QCOMPARE(form->T->height(), 348);
        QCOMPARE(form->Sp->handleWidth(), 3);
        // The numbers above add up: the tree's 153 pixels and the handle's 3 put the view at x =
        // 156, and its 380 pixels end at the window's width, 536.
        QCOMPARE(form->r->geometry(), QRect(156, 0, 380, 348));
        QCOMPARE(form->T->indentation(), 19);
        // Two lines: 40 blanks and the heading, then the note on the marked books.
        QCOMPARE(form->T->toolTip().split(u'\n'),
                 QStringList({QString(40, u' ') + u"Оглавление."_qs,
                              u"Знаком * обозначены неканонические книги Ветхого Завета"_qs}));
        QCOMPARE(form->r->toolTip(), u"Для поиска щёлкните правой кнопкой мыши"_qs);
        QVERIFY(form->r->isReadOnly());
        QCOMPARE(form->T->accessibleName(), u"Оглавление"_qs);  // for screen readers
        QCOMPARE(form->r->accessibleName(), u"Текст книги"_qs);
        form->T->setFocus();
        QTest::keyClick(form->T, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->r);  // tab order: the tree, then the view
        // The two designed commands first, then after a separator the places' commands.
        const QList<QAction *> menu = form->PopupMenu1->actions();
        // Guards the indexing below and leaves room for more commands after the first five.
        QVERIFY(menu.size() >= 5);
        // Compares the action pointers, so the identity and order of the commands are checked
        // apart from their captions.
        QCOMPARE(menu.mid(0, 2), QList<QAction *>({form->N1, form->N2}));
        QVERIFY(menu[2]->isSeparator());
        QCOMPARE(menu.mid(3, 2), QList<QAction *>({form->N3, form->N4}));
        QCOMPARE(form->N1->text(), u"Найти текст"_qs);
        QCOMPARE(form->N2->text(), u"О программе"_qs);
        QCOMPARE(form->N3->text(), u"Перейти к месту…"_qs);
        QCOMPARE(form->N4->text(), u"Копировать со ссылкой"_qs);
        // Every command with a key shows it.
        QCOMPARE(form->N1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(form->N3->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        QCOMPARE(form->N4->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        QVERIFY(form->N2->shortcut().isEmpty());
        // No book is opened at the start; the view stays empty until a node is chosen.
        QVERIFY(form->r->document()->isEmpty());
        // Screen readers see a frame, not a "filler".
        QCOMPARE(QAccessible::queryAccessibleInterface(form.get())->role(), QAccessible::Window);
        QCOMPARE(QAccessible::queryAccessibleInterface(form.get())->text(QAccessible::Name), DesignCaption);
    }

    void treeHoldsTheFixedNodes()
    {
        QTreeWidget *t = form->T;
        QCOMPARE(t->topLevelItemCount(), 2);
        QTreeWidgetItem *ot = t->topLevelItem(0), *nt = t->topLevelItem(1);
        QCOMPARE(ot->text(0), u"Ветхий Завет"_qs);
        QCOMPARE(nt->text(0), u"Новый Завет Господа Нашего Иисуса Христа"_qs);
        QCOMPARE(ot->childCount(), 50);
        QCOMPARE(nt->childCount(), 8);
        QCOMPARE(nt->child(5)->text(0), u"Соборные послания апостолов"_qs);
        QCOMPARE(nt->child(5)->childCount(), 7);
        QCOMPARE(nt->child(6)->text(0), u"Послания апостола Павла"_qs);
        QCOMPARE(nt->child(6)->childCount(), 14);
        int nodes = 0;
        for (QTreeWidgetItemIterator it(t); *it; ++it) {
            ++nodes;
            // The tree starts fully collapsed, which is why tests that click or select a deeper
            // node expand its parents first.
            QVERIFY(!(*it)->isExpanded());
        }
        // The counts above already make 81: 2 roots, their 50 and 8 children, and the 7 and 14
        // epistles. So no other node has children, and 81 less the 2 roots and 2 groups leaves 77
        // books.
        QCOMPARE(nodes, 81);
        // The book nodes, in display order, are the catalogue's titles in its order: the
        // design and the table of the books (content/books.txt) tell the same story.
        const QList<QTreeWidgetItem *> books = bookNodes(t);
        // Checked before the loop, which indexes the nodes up to BookCount.
        QCOMPARE(books.size(), BookCount);
        for (int n = 0; n < BookCount; ++n) {
            // QVERIFY2 instead of QCOMPARE, so that a failure names the book by its number and
            // shows both titles.
            QVERIFY2(books[n]->text(0) == BookTitles[n],
                     qPrintable(u"book %1: the tree's node reads \"%2\", the table of the books \"%3\""_qs.arg(n + 1).arg(
                         books[n]->text(0), BookTitles[n])));
        }
    }

    void everyBookNodeOpensItsBook()
    {
        const QList<QTreeWidgetItem *> books = bookNodes(form->T);
        for (int n = 0; n < BookCount; ++n) {
            // A value no fresh load would leave; the 0 checked below then proves that opening the
            // book reset it.
            ReadingState.SearchStart = 100;
            doubleClickNode(books[n]);
            QCOMPARE(form->windowTitle(), BookTitles[n]);
            QCOMPARE(ReadingState.CurrentCode.str(), QString::fromLatin1(BookCodes[n]));
            // Compares the whole text, so a title paired with another book's code is caught even
            // when the caption is right.
            QCOMPARE(form->r->document()->toRawText(), rawTextOf(QString::fromLatin1(BookCodes[n])));
            QCOMPARE(form->r->selStart(), 0);
            QCOMPARE(form->r->selLength(), 0);
            QCOMPARE(QApplication::focusWidget(), form->r);
            // The next search starts in this book, at its beginning.
            QCOMPARE(ReadingState.CurrentBook, n + 1);
            // CurrentBook counts from 1, so the node at n = 0 gives 1; 0 is left for "no book".
            QCOMPARE(ReadingState.SearchStart, 0);
        }
    }

    void groupNodeReloadsTheBookOnDisplay()
    {
        QTreeWidgetItem *group = form->T->topLevelItem(0);
        doubleClickNode(nodeWithText(form->T, u"Книга Екклезиаста,или Проповедника"_qs));
        QCOMPARE(ReadingState.CurrentCode.str(), u"ekk"_qs);
        // A selection away from the start, 40 to 45, so that the zeros checked below can come only
        // from a reload.
        form->r->setSelStart(40);
        form->r->setSelLength(5);
        // Noted just before the double-click: the tree must toggle the group once, neither
        // prevented nor repeated by the reload.
        const bool expanded = group->isExpanded();
        doubleClickNode(group);
        QCOMPARE(group->isExpanded(), !expanded);  // the tree's own expand or collapse
        QCOMPARE(form->windowTitle(), u"Ветхий Завет"_qs);
        QCOMPARE(ReadingState.ChosenNodeText.str(), u"Ветхий Завет"_qs);
        // The caption and the chosen text now name the group, but the code still names the book,
        // and the code decides which text is loaded.
        QCOMPARE(ReadingState.CurrentCode.str(), u"ekk"_qs);
        QCOMPARE(form->r->selStart(), 0);
        QCOMPARE(form->r->selLength(), 0);
        QCOMPARE(form->r->document()->toRawText(), rawTextOf(u"ekk"_qs));
    }

    void groupNodeBeforeAnyBookChangesNothingVisible()
    {
        QTreeWidgetItem *group = form->T->topLevelItem(1);
        form->T->setCurrentItem(group);
        // No book has been opened since init(), so there is no code to reload.
        QTest::mouseDClick(form->T->viewport(), Qt::LeftButton, {}, form->T->visualItemRect(group).center());
        QCOMPARE(form->windowTitle(), DesignCaption);
        QVERIFY(form->r->document()->isEmpty());
        // The choice is recorded even though the caption and the view stay as they were.
        QCOMPARE(ReadingState.ChosenNodeText.str(), group->text(0));
        QVERIFY(ReadingState.CurrentCode.isEmpty());
    }

    void noSelectedNodeDoesNothing()
    {
        form->T->clearSelection();
        // Three pixels above the bottom edge: with the tree collapsed to its two roots the click
        // falls on the empty space below them.
        QTest::mouseDClick(form->T->viewport(), Qt::LeftButton, {}, QPoint(5, form->T->viewport()->height() - 3));
        QVERIFY(ReadingState.ChosenNodeText.isEmpty());
        QCOMPARE(form->windowTitle(), DesignCaption);
    }

    void enterActivates_data()
    {
        // The key travels as a plain int and is cast back to Qt::Key where it is pressed.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        // A keypad's Enter has its own key code and carries KeypadModifier, so it would slip past
        // a check for Key_Return without modifiers.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier);
    }
    void enterActivates()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QTreeWidgetItem *node = nodeWithText(form->T, u"Послание Иуды"_qs);
        // The node lies two levels below the top, inside a group of a Testament, so both ancestors
        // are opened.
        node->parent()->parent()->setExpanded(true);
        node->parent()->setExpanded(true);
        form->T->setFocus();
        form->T->setCurrentItem(node);
        QTest::keyClick(form->T, Qt::Key(key), modifiers);
        QCOMPARE(form->windowTitle(), u"Послание Иуды"_qs);
        QCOMPARE(ReadingState.CurrentCode.str(), u"Iuda"_qs);
        QCOMPARE(QApplication::focusWidget(), form->r);
        // Other keys are the tree's own: Down moves the selection and opens nothing.
        form->T->setFocus();
        QTest::keyClick(form->T, Qt::Key_Down);
        QCOMPARE(form->windowTitle(), u"Послание Иуды"_qs);
    }

    void menuOpensAtTheDesignedPoint()
    {
        doubleClickNode(bookNodes(form->T)[0]);
        const QPoint press(30, 40);
        const QPoint normal = pressInView(Qt::RightButton, press);
        // With the designed frame at (175, 154) and the tree 153 wide, the press at (30, 40) gives
        // x = 175 + 153 + 30 + 10 = 368 and y = 154 + 40 = 194. The title bar and the splitter's
        // handle do not enter the formula.
        QCOMPARE(normal, QPoint(form->frameGeometry().left() + form->T->width() + press.x() + 10,
                                form->frameGeometry().top() + press.y()));

        // The tree's current width enters the formula, after the splitter moved.
        QSplitterHandle *handle = form->Sp->handle(1);
        // Drags the handle 40 pixels to the right, which would take the tree from 153 to about
        // 193; the check below asks just for more than 180.
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 100));
        QTest::mouseMove(handle, QPoint(41, 100));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(41, 100));
        QVERIFY(form->T->width() > 180);
        const QPoint wider = pressInView(Qt::RightButton, press);
        QCOMPARE(wider.x(), form->frameGeometry().left() + form->T->width() + press.x() + 10);

        form->showMaximized();
        QTRY_VERIFY(form->windowState() & Qt::WindowMaximized);
        // In a maximized window the frame's corner is left out of the formula, so the point
        // depends on the tree's width and the press alone.
        QCOMPARE(pressInView(Qt::RightButton, press), QPoint(form->T->width() + press.x() + 10, press.y()));

        // No menu for a left or middle press, nor for a minimized window.
        QCOMPARE(pressInView(Qt::LeftButton, press), QPoint(-1, -1));
        QCOMPARE(pressInView(Qt::MiddleButton, press), QPoint(-1, -1));
        form->showMinimized();
        // The window system may change the state late, so the press waits until the window really
        // counts as minimized.
        QTRY_VERIFY(form->windowState() & Qt::WindowMinimized);
        QCOMPARE(pressInView(Qt::RightButton, press), QPoint(-1, -1));
    }

    // The Menu key and Shift+F10 open the menu at the caret (or, scrolled away, at the
    // nearest point of the view) and record the values once it has closed, as a right
    // press at the caret does; the chosen command runs after that.
    void menuKeyOpensTheMenuAtTheCaret_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("scrolledAway");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("caret scrolled away") << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << true;
    }
    void menuKeyOpensTheMenuAtTheCaret()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, scrolledAway);
        doubleClickNode(bookNodes(form->T)[1]);
        RichView *r = form->r;
        r->setSelStart(200);
        // Selecting with Shift+Right from 200 leaves the caret at 205, the end of the selection.
        // The menu is expected at that caret, while the recorded start is 200.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(r, Qt::Key_Right, Qt::ShiftModifier);
        const QString selected = r->selText();
        QCOMPARE(selected.size(), 5);
        // Moving the scroll bar leaves the caret where it is in the text, so its rectangle now
        // lies outside the viewport.
        if (scrolledAway)
            r->verticalScrollBar()->setValue(r->verticalScrollBar()->maximum());
        QPoint caret = r->cursorRect().bottomLeft();
        // Brings a caret above the viewport to y = 0 and one below it to the last row; x is left
        // alone.
        caret.setY(std::clamp(caret.y(), 0, r->viewport()->height() - 1));
        const QPoint expected = r->viewport()->mapToGlobal(caret);
        // These three values differ from what the key must record, so each check below shows a
        // real change. "before" also tells whether the recording waited for the menu to close.
        ReadingState.SearchText = u"before"_qs;
        ReadingState.SearchStopped = true;
        ReadingState.CurrentBook = 0;

        QPoint menuAt(-1, -1);
        int menuRightmost = 0;  // the menu stays on the screen, moved left where it must be
        QString recordedWhileOpen;
        // Queued ahead of the key for the same reason as in pressInView(): the open menu holds the
        // key's handling.
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                menuAt = menu->pos();
                // QRect::right() is the last pixel inside, hence the + 1. On a screen of 800
                // pixels a menu 200 wide can start no further right than 799 + 1 - 200 = 600.
                menuRightmost = menu->screen()->availableGeometry().right() + 1 - menu->width();
                recordedWhileOpen = ReadingState.SearchText;
                menu->setActiveAction(form->N1);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        QTest::keyClick(r, Qt::Key(key), modifiers);
        QCOMPARE(menuAt, QPoint(std::min(expected.x(), menuRightmost), expected.y()));
        QCOMPARE(recordedWhileOpen, u"before"_qs);
        QCOMPARE(ReadingState.SearchText, selected);
        QCOMPARE(ReadingState.SearchStart, 200);
        QCOMPARE(ReadingState.CurrentBook, 2);
        QVERIFY(!ReadingState.SearchStopped);
        // Checked at once, before events run again: the chosen command must still be waiting, so
        // that the search finds the values already recorded.
        QVERIFY(!searchDialog->isVisible());
        QTRY_VERIFY(searchDialog->isVisible());  // "Найти текст", once the key's handling is over

        // Other keys open no menu.
        for (const auto &[other, otherModifiers] :
             {std::pair{Qt::Key_F10, Qt::KeyboardModifiers()},
              std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
            // Reset for each key, or the position from the earlier menu would be taken for a new
            // one.
            menuAt = QPoint(-1, -1);
            QTimer::singleShot(0, [&] {
                if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                    menuAt = menu->pos();
                    menu->close();
                }
            });
            QTest::keyClick(r, other, otherModifiers);
            QCOMPARE(menuAt, QPoint(-1, -1));
        }
    }

    // The menu is a window of its own; it is drawn in the main window's font, not in the
    // application's.
    void menuInTheWindowsFont()
    {
        const QFont applicationFont = QApplication::font();
        // The other font is in force just while the second window is built, then put back so that
        // later tests are not affected.
        QApplication::setFont(QFont(u"DejaVu Serif"_qs, 13));
        TForm1 other;
        QApplication::setFont(applicationFont);
        for (const TForm1 *window : {form.get(), &other}) {
            // QFontInfo tells the font really used. "MS Sans Serif" may be absent and replaced, so
            // the menu and the window are compared after the replacement, and the requested name
            // is checked apart.
            QCOMPARE(QFontInfo(window->PopupMenu1->font()).family(), QFontInfo(window->font()).family());
            QCOMPARE(QFontInfo(window->PopupMenu1->font()).pointSizeF(), QFontInfo(window->font()).pointSizeF());
            QCOMPARE(window->font().family(), u"MS Sans Serif"_qs);
        }
    }

    void pressesRecordTheSearchStart()
    {
        doubleClickNode(bookNodes(form->T)[1]);
        RichView *r = form->r;
        const QString text = r->document()->toRawText();

        // A left double-click selects the word under the pointer; the press records it.
        QTextCursor inWord(r->document());
        inWord.setPosition(int(text.indexOf(QRegularExpression(u"\\w{4,}"_qs))) + 2);
        // cursorRect() gives viewport coordinates, which are what the mouse events need.
        const QPoint word = r->cursorRect(inWord).center();
        ReadingState.SearchStopped = true;
        QTest::mouseDClick(r->viewport(), Qt::LeftButton, {}, word);
        QVERIFY(r->selLength() > 0);
        // Positions in the document are offsets into its raw text, so mid() gives exactly the
        // selected characters.
        QCOMPARE(ReadingState.SearchText, text.mid(r->selStart(), r->selLength()));
        QCOMPARE(ReadingState.SearchStart, r->selStart());
        QCOMPARE(ReadingState.CurrentBook, 2);
        QVERIFY(!ReadingState.SearchStopped);

        // A right press keeps the selection and records it again.
        const int start = r->selStart();
        const QString selected = ReadingState.SearchText;
        // Clears everything but the code, from which the number of the book is found, and sets
        // SearchStopped so that its reset shows. The values go by position and must follow the
        // order of the fields.
        ReadingState = TReadingState{ReadingState.CurrentCode, 0, {}, {}, 0, true};
        // The press is 30 pixels below the word, so a right press that moved the caret would lose
        // the selection and fail here.
        pressInView(Qt::RightButton, word + QPoint(0, 30));
        QCOMPARE(ReadingState.SearchText, selected);
        QCOMPARE(ReadingState.SearchStart, start);
        QCOMPARE(ReadingState.CurrentBook, 2);
        QVERIFY(!ReadingState.SearchStopped);

        // A left press puts the caret under the pointer and records it with no text
        // (a line lower, so that it is no third click on the word).
        QTest::mouseClick(r->viewport(), Qt::LeftButton, {}, word + QPoint(0, 30));
        QCOMPARE(ReadingState.SearchText, QString());
        QCOMPARE(ReadingState.SearchStart, r->selStart());
        // Rules out a caret that merely stayed at the start of the text.
        QVERIFY(r->selStart() > 0);

        // A middle press opens no menu and records all the same.
        r->setSelStart(7);
        // No position is -1, so the 7 below must have been recorded by the middle press. It also
        // shows that this press leaves the caret where it was, not under the pointer.
        ReadingState.SearchStart = -1;
        QCOMPARE(pressInView(Qt::MiddleButton, word), QPoint(-1, -1));
        QCOMPARE(ReadingState.SearchStart, 7);
    }

    void pressInEmptyViewRecordsZero()
    {
        // Leftovers of an earlier search; a press in the empty view must overwrite them too.
        ReadingState.SearchStart = 5;
        ReadingState.SearchText = u"x"_qs;
        pressInView(Qt::RightButton, QPoint(20, 20));
        QCOMPARE(ReadingState.SearchStart, 0);
        QCOMPARE(ReadingState.SearchText, QString());
        QCOMPARE(ReadingState.CurrentBook, 0);  // no book yet: no code matches
    }

    void menuCommandsRunAfterThePress()
    {
        doubleClickNode(bookNodes(form->T)[2]);
        form->r->setSelStart(12);
        // pressInView() picks the command while the menu is open; the values are recorded by the
        // time it returns, the dialog may still be to come.
        pressInView(Qt::RightButton, QPoint(100, 100), form->N1);
        QCOMPARE(ReadingState.SearchStart, 12);
        QTRY_VERIFY(Form2->isVisible());  // shown without waiting
        QCOMPARE(ReadingState.CurrentBook, 3);

        bool modal = false;
        QTimer::singleShot(0, [&] {
            // The outer timer first fires when events run, that is, once the menu is open; the 50
            // ms from then on give the menu time to close and the dialog to open. reject() is
            // needed to end the modal dialog, which would otherwise hold the test.
            QTimer::singleShot(50, [&] {
                modal = QApplication::activeModalWidget() == Form3;
                Form3->reject();
            });
        });
        pressInView(Qt::RightButton, QPoint(100, 100), form->N2);
        // The command runs after the press, so the test keeps processing events until the timer
        // has seen the dialog.
        QTRY_VERIFY(modal);
        QTRY_VERIFY(!Form3->isVisible());
    }

    void typingChangesNothingWhileNavigationMoves()
    {
        doubleClickNode(bookNodes(form->T)[0]);
        RichView *r = form->r;
        const QString before = r->document()->toRawText();
        for (QChar c : u"абвЁ xyz 123!"_qs) {
            // The letters are sent as the text of hand-made events, because QTest::keyClicks()
            // works with Latin characters and could not type the Cyrillic ones.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(r, &press);
        }
        QTest::keyClicks(r, u"xyz 123!"_qs);
        QTest::keyClick(r, Qt::Key_Return);
        QTest::keyClick(r, Qt::Key_Backspace);
        QCOMPARE(r->document()->toRawText(), before);
        // The keys must not move the caret either.
        QCOMPARE(r->selStart(), 0);

        QTest::keyClick(r, Qt::Key_Right);
        QCOMPARE(r->selStart(), 1);
        QTest::keyClick(r, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(r->selLength(), 1);
        QTest::keyClick(r, Qt::Key_End);
        QVERIFY(r->selStart() > 0);
        QTest::keyClick(r, Qt::Key_PageDown);
        QVERIFY(r->verticalScrollBar()->value() > 0);
        QTest::keyClick(r, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(r->selStart(), 0);

        QTest::keyClick(r, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(r, Qt::Key_C, Qt::ControlModifier);
        // Ctrl+Home put the caret at 0 and Shift+Right selected one character, so the clipboard
        // holds the first character of the book.
        QCOMPARE(QGuiApplication::clipboard()->text(), before.left(1));
        QTest::keyClick(r, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(r->selLength(), r->textLength());
    }

    void doubleClickDuringALoadEndsWithTheSecondBook()
    {
        const QList<QTreeWidgetItem *> books = bookNodes(form->T);
        // The indices count from 0: the 22nd book and the 77th, which is the last. Their parents
        // are opened beforehand, so the nested double-click finds the tree already laid out.
        for (QTreeWidgetItem *node : {books[21], books[76]})
            for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
                p->setExpanded(true);
        bool outerDone = false, nested = false;
        // Once the first load has set its caption, it processes pending events: the
        // second double-click arrives there.
        QMetaObject::Connection titled;
        // The connection is declared on its own line so that the lambda can capture it and cut it
        // after the first match.
        titled = connect(form.get(), &QWidget::windowTitleChanged, this, [&](const QString &title) {
            // Reacts to the first book's caption alone; the second load changes the caption too.
            if (title != BookTitles[21])
                return;
            disconnect(titled);
            QTimer::singleShot(0, this, [&] {
                // True only if the timer fired while the first double-click was still being
                // handled. If the load processed no events, this would be false and the test would
                // not prove what it is meant to.
                nested = !outerDone;
                doubleClickNode(books[76]);
            });
        });
        doubleClickNode(books[21]);
        outerDone = true;
        QVERIFY(nested);
        QCOMPARE(form->windowTitle(), BookTitles[76]);
        QCOMPARE(ReadingState.CurrentCode.str(), u"Apok"_qs);
        // When the nested load is done, the first one resumes; it must give up then, and not put
        // its own text, caret or code over the second book's.
        QCOMPARE(form->r->document()->toRawText(), rawTextOf(u"Apok"_qs));
        QCOMPARE(form->r->selStart(), 0);
        QCOMPARE(QApplication::focusWidget(), form->r);
    }
};

// Supplies main() with a QApplication; the moc file is included below because the Q_OBJECT class
// is declared in this source and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
