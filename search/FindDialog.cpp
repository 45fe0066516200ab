// The search dialog's handlers: showing, a find (in the book on display and, on request,
// through the following books), "Отмена" and closing.
#include "FindDialog.h"

#include "BibleSearch.h"
#include "CaptionFit.h"
#include "Catalogue.h"
#include "FontFallback.h"
#include "Forms.h"
#include "GBEdit.h"
#include "KeyboardLayout.h"
#include "ReadingState.h"
#include "RichView.h"
#include "TForm1.h"
#include "WindowRole.h"
#include "ui_TForm2.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>

#include <limits>

namespace {
constexpr int DesignedEditHeight = 42;
} // namespace

TForm2::TForm2(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TForm2>())
{
    // The design's "MS Sans Serif" and its fixed control widths need a face of like width.
    FontFallback::install();
    WindowRole::set(staticMetaObject.className(), QAccessible::Dialog);
    ui->setupUi(this);
    B1 = ui->B1;
    B2 = ui->B2;
    E = ui->E;
    CB1 = ui->CB1;
    CB2 = ui->CB2;
    CB3 = ui->CB3;
    E->editLine()->setAccessibleName(E->title());
    // A search text of any length: a selected chapter or a whole book is searched for whole.
    E->editLine()->setMaxLength(std::numeric_limits<int>::max());
    // A font whose edit line needs a higher box moves the check boxes down with it.
    if (const int grown = E->height() - DesignedEditHeight; grown > 0) {
        for (QWidget *below : {static_cast<QWidget *>(CB1), static_cast<QWidget *>(CB2), static_cast<QWidget *>(CB3)})
            below->move(below->x(), below->y() + grown);
        resize(width(), height() + grown);
    }
    CaptionFit::widenToText(this, {CB1, CB2, CB3});
    // Enter on a focused "Найти" or "Отмена" presses it; Enter in the edit box does not.
    B1->installEventFilter(this);
    B2->installEventFilter(this);
    // F3 is "Найти" while the dialog is shown, in the dialog and in the main window.
    QCoreApplication::instance()->installEventFilter(this);

    // A fixed dialog frame with only a close button, above every other window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    // uic applies only the size of a top-level design; its screen position is carried
    // as a property of the design.
    move(property("designedPosition").toPoint());

    connect(B1, &QPushButton::clicked, this, [this] { B1Click(B1); });
    connect(B2, &QPushButton::clicked, this, [this] { B2Click(B2); });
}

TForm2::~TForm2() = default;

void TForm2::pressFind()
{
    if (isVisible() && B1->isEnabled())
        B1->click();
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isVisible() && !QApplication::activeModalWidget()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (key->key() == Qt::Key_F3 && !(key->modifiers() & ~Qt::KeypadModifier) && widget
            && (widget->window() == this || widget->window() == Form1)) {
            pressFind();
            return true;
        }
    }
    if ((watched == B1 || watched == B2) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            static_cast<QPushButton *>(watched)->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only going from hidden to visible; the window system's own re-showing (after
    // minimising) is spontaneous.
    if (!event->spontaneous())
        FormShow(this);
}

void TForm2::setB1Caption(const QString &caption)
{
    B1->setText(caption);
    B1->setAccessibleName(caption);
}

void TForm2::FormShow(QObject *)
{
    KeyboardLayout::activateRussian();
    setB1Caption(QStringLiteral("Найти"));
    ReadingState.SearchText = Form1->r->selText();
    activateWindow();
    E->setFocus();
    E->setText(QString());
    if (const int n = FindBookByCode(ReadingState.CurrentCode))
        ReadingState.CurrentBook = n;
    ReadingState.SearchStopped = false;
}

void TForm2::takeSearchText()
{
    if (!E->text().isEmpty())
        ReadingState.SearchText = E->text();
    else
        E->setText(ReadingState.SearchText);
}

// One attempt in the book on display, from the end of the selection or from SearchStart
// to the end of the book. On a hit the hit is selected and the view focused.
bool TForm2::findInView()
{
    RichView *r = Form1->r;
    takeSearchText();
    RichView::FindOptions options = CB1->isChecked() ? RichView::MatchCase : RichView::SelectFoundText;
    if (CB3->isChecked())
        options |= RichView::WholeWord;
    const int start = r->selLength() != 0 ? r->selStart() + r->selLength() : ReadingState.SearchStart;
    const int length = r->textLength() - start;

    // Handlers may run in here and change the search text; the range stays as taken.
    QCoreApplication::processEvents();

    const int found = r->findText(ReadingState.SearchText, start, length, options);
    if (found == -1)
        return false;
    r->setSelStart(found);
    r->setSelLength(int(ReadingState.SearchText.size()));
    setB1Caption(QStringLiteral("Найти далее"));
    // The view shows its selection only while it has the focus.
    if (!Form1->isClosing()) {
        Form1->activateWindow();
        r->setFocus();
    }
    QCoreApplication::processEvents();
    return true;
}

void TForm2::B1Click(QObject *)
{
    // A book opened from the tree while this press runs ends a whole-Bible search there:
    // the tree has made that book the one to search.
    bool openedFromTree = false;
    const QMetaObject::Connection opened =
        connect(Form1, &TForm1::bookOpenedFromTree, this, [&openedFromTree] { openedFromTree = true; });
    const auto disconnectOpened = qScopeGuard([&opened] { disconnect(opened); });

    if (findInView())
        return;

    // The following books, one step each, in a loop: a book without a hit is passed on
    // its plain text and only named in the caption; the book with the hit, or the last
    // one, is loaded and searched in the view, which has the last word. Each step lets
    // pending input through, so "Отмена" and the close box stop the search at the next
    // step, which loads and names that book but does not search it.
    BibleSearch walk(ReadingState.CurrentBook);
    int reached = 0;               // the book the walk has stepped to last
    bool reachedBookShown = true;  // and whether the view holds it
    // Where the walk ends on a book it passed without loading, that book is loaded, so
    // that the view, the caption and the reading state name the same book.
    const auto showReachedBook = [&] {
        if (reachedBookShown || Form1->isClosing())
            return;
        Form1->ReadMat();
        if (!openedFromTree)
            Form1->setWindowTitle(BookTitles[reached - 1]);
        reachedBookShown = true;
    };
    while (CB2->isChecked()) {
        if (openedFromTree)
            return;
        takeSearchText();
        const TextFindOptions options{CB1->isChecked(), CB3->isChecked()};
        const BibleSearch::Step step =
            walk.next(ReadingState.CurrentBook, ReadingState.SearchText, options, ReadingState.SearchStopped);
        if (step.kind == BibleSearch::Step::OutOfSteps) {
            // Handlers have moved the search back while it ran; this press has done its
            // share and ends as a stopped search does.
            showReachedBook();
            return;
        }
        ReadingState.CurrentBook = step.book;
        ReadingState.SearchStart = 0;
        if (step.kind == BibleSearch::Step::PastTheEnd)
            break;
        // Once the main window has been closed the program is ending: no book is
        // loaded any more and nothing is asked.
        if (Form1->isClosing())
            return;
        ReadingState.CurrentCode = QString::fromLatin1(BookCodes[step.book - 1]);
        reached = step.book;
        if (step.kind == BibleSearch::Step::Skip) {
            Form1->setWindowTitle(BookTitles[step.book - 1]);
            QCoreApplication::processEvents();
            reachedBookShown = false;
            continue;
        }
        Form1->ReadMat();
        QCoreApplication::processEvents();
        if (openedFromTree)
            return;
        Form1->setWindowTitle(BookTitles[step.book - 1]);
        reachedBookShown = true;
        if (ReadingState.SearchStopped || Form1->isClosing())
            return;
        if (findInView())
            return;
        // Should the view not find what the plain text held, its answer stands and the
        // search goes on after this book.
    }

    // "Во всей Библии" cleared while the search ran: the miss is asked about in the book
    // reached.
    showReachedBook();
    if (!continueAfterMiss())
        close();
}

// The search text as the not-found box shows it: on one line, at most `width` pixels wide,
// cut with an ellipsis. Only its start is looked at, however long it is.
QString TForm2::shownSearchText(const QString &text, const QFontMetrics &metrics, int width)
{
    const qsizetype looked = qMin<qsizetype>(text.size(), 4 * width);
    QString line = text.left(looked);
    for (QChar &c : line)
        if (c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph || c.isSpace()
            || !c.isPrint())
            c = u' ';
    if (looked < text.size())
        line += QChar(0x2026);
    return metrics.elidedText(line, Qt::ElideRight, width);
}

// Asks whether to go on after a miss; true for "OK".
bool TForm2::continueAfterMiss()
{
    // A box asked while the program is ending is answered "Cancel" at once.
    if (Form1->isClosing())
        return false;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QString(), QMessageBox::Ok | QMessageBox::Cancel);
    // The search text is shown as typed, never as markup, and shortened so that the box
    // with its buttons fits on the screen; the search itself used all of it.
    box.setTextFormat(Qt::PlainText);
    box.setFont(font());  // the dialog's, not the application's
    const QScreen *screen = Form1->screen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 640;
    box.setText(QStringLiteral("Текст \"%1\" не найден. Продолжить диалог?")
                    .arg(shownSearchText(ReadingState.SearchText, box.fontMetrics(), qBound(60, screenWidth / 2, 480))));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setWindowModality(Qt::ApplicationModal);
    // It must not open beneath the dialog, which stays on top.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Closing the main window while the box is open answers it "Cancel".
    const QMetaObject::Connection closing = connect(Form1, &TForm1::closing, &box, &QMessageBox::reject);
    const int answer = box.exec();
    disconnect(closing);
    return answer == QMessageBox::Ok;
}

void TForm2::B2Click(QObject *)
{
    ReadingState.SearchStopped = true;
    close();
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    // Escape is "Отмена", as a dialog's Escape is its cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        B2Click(B2);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm2::closeEvent(QCloseEvent *event)
{
    ReadingState.SearchStopped = true;
    // Closing only hides the dialog; it lives until the program ends.
    QWidget::closeEvent(event);
}
