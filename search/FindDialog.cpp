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
#include "ParallelLayout.h"
#include "ReadingState.h"
#include "RichView.h"
#include "TForm1.h"
#include "WindowRole.h"
#include "ui_TForm2.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QWindow>

namespace {
constexpr int DesignedEditHeight = 42;
constexpr int SearchTextLimit = 32767;
} // namespace

TForm2::TForm2(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm2>()), m_search(std::make_unique<BibleSearch>(ReadingState))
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
    // The edit line lays out its whole text on every key: longer texts would make typing
    // slow. A selected chapter fits; the box tells when a text is cut short.
    E->setMaxLength(SearchTextLimit);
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
    // F3 is "Найти" while the dialog is shown, in the dialog and in the main window: a
    // shortcut of each window, which a modal box (the not-found question) holds back.
    auto *again = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(again, &QShortcut::activated, this, &TForm2::pressFind);
    if (Form1)
        connect(Form1, &TForm1::findAgainPressed, this, &TForm2::pressFind);

    // A fixed dialog frame with only a close button. It stays above the main window, as
    // its dialog (tied to it when first shown), and the program's other windows can come
    // in front of it; on Windows it stays above every other window.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                            | Qt::MSWindowsFixedSizeDialogHint;
    if (QGuiApplication::platformName() == u"windows")
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setFixedSize(size());
    m_designedSize = size();
    // uic applies only the size of a top-level design; its screen position is carried
    // as a property of the design.
    move(property("designedPosition").toPoint());
    // With two columns the dialog offers the text to search.
    if (Form1 && Form1->N5) {
        connect(Form1->N5, &QAction::toggled, this, &TForm2::showTextChoice);
        showTextChoice(Form1->N5->isChecked());
    }

    connect(B1, &QPushButton::clicked, this, [this] { B1Click(B1); });
    connect(B2, &QPushButton::clicked, this, [this] { B2Click(B2); });
}

TForm2::~TForm2() = default;

void TForm2::showTextChoice(bool shown)
{
    if (!shown && !m_texts)
        return;  // the design's dialog, as it is
    if (!m_texts) {
        // A row under the check boxes, at their left edge, in the dialog's font.
        m_textsLabel = new QLabel(QStringLiteral("Какой текст:"), this);
        m_texts = new QComboBox(this);
        m_texts->addItems({QStringLiteral("Синодальный"), QStringLiteral("Церковнославянский"), QStringLiteral("Оба")});
        m_texts->setAccessibleName(QStringLiteral("Какой текст"));
        m_textsLabel->setBuddy(m_texts);
        const int gap = fontMetrics().height() / 3 + 1;
        const int top = m_designedSize.height() + gap / 2;
        const QSize box = m_texts->sizeHint();
        const QSize label = m_textsLabel->sizeHint();
        const int rowHeight = std::max(box.height(), label.height());
        const int left = CB1->x();
        m_textsLabel->setGeometry(left, top + (rowHeight - label.height()) / 2, label.width(), label.height());
        m_texts->setGeometry(left + label.width() + gap, top + (rowHeight - box.height()) / 2, box.width(),
                             box.height());
        m_textsRowHeight = top + rowHeight + gap - m_designedSize.height();
        setTabOrder(CB3, m_texts);
    }
    m_textsLabel->setVisible(shown);
    m_texts->setVisible(shown);
    const int grown = shown ? m_textsRowHeight : 0;
    const int width = std::max(m_designedSize.width(), shown ? m_texts->geometry().right() + 1 + CB1->x() : 0);
    setFixedSize(width, m_designedSize.height() + grown);
}

bool TForm2::isSearching() const
{
    return m_search->isRunning();
}

void TForm2::pressFind()
{
    if (isVisible() && B1->isEnabled())
        B1->click();
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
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
    // What is searched for is what the box shows, also when it has cut the text short.
    ReadingState.SearchText = E->text();
}

SearchOptions TForm2::options() const
{
    SearchOptions options{CB1->isChecked(), CB3->isChecked(), CB2->isChecked()};
    if (m_texts && m_texts->isVisibleTo(this))
        options.texts = m_texts->currentIndex() == 1   ? SearchTexts::Slavonic
                        : m_texts->currentIndex() == 2 ? SearchTexts::Both
                                                       : SearchTexts::Synodal;
    return options;
}

// In two columns, with the Church Slavonic text chosen, the find starts in the document
// shown: after the selection, at the caret (in whichever column it is) or at SearchStart.
static int columnsFindStart(const RichView *r, const ParallelLayout &layout)
{
    const QTextCursor cursor = r->textCursor();
    if (cursor.hasSelection())
        return r->shownSelection().second;
    if (r->selStart() == ReadingState.SearchStart)
        return cursor.position();
    return layout.toParallel(ReadingState.SearchStart);
}

// One attempt in the book on display, from the end of the selection or from SearchStart
// to the end of the book. On a hit the hit is selected and the view focused.
bool TForm2::findInView(const SearchOptions &options)
{
    RichView *r = Form1->r;
    takeSearchText();
    if (const ParallelLayout *layout = r->parallelLayout(); layout && options.texts != SearchTexts::Synodal) {
        const int from = columnsFindStart(r, *layout);
        const QTextDocument *shown = r->document();
        QCoreApplication::processEvents();
        // Should the handlers have loaded another book, the start taken is not its own.
        if (r->document() != shown || !r->parallelLayout())
            return false;
        RichView::FindOptions flags = RichView::SelectFoundText;
        if (options.matchCase)
            flags |= RichView::MatchCase;
        if (options.wholeWord)
            flags |= RichView::WholeWord;
        if (r->findInColumns(ReadingState.SearchText, from, flags, options.texts == SearchTexts::Both, true) < 0)
            return false;
        Form1->RememberPlace(m_placeBeforePress);
        showHit();
        return true;
    }
    RichView::FindOptions flags = options.matchCase ? RichView::MatchCase : RichView::SelectFoundText;
    if (options.wholeWord)
        flags |= RichView::WholeWord;
    const int start = r->selLength() != 0 ? r->selStart() + r->selLength() : ReadingState.SearchStart;
    const int length = r->textLength() - start;

    // Handlers may run in here and change the search text; the range stays as taken.
    QCoreApplication::processEvents();

    const int found = r->findText(ReadingState.SearchText, start, length, flags);
    if (found == -1)
        return false;
    // Back goes to where the reader was before this press.
    Form1->RememberPlace(m_placeBeforePress);
    r->setSelStart(found);
    r->setSelLength(int(ReadingState.SearchText.size()));
    showHit();
    return true;
}

// After a hit has been selected: the view, which shows its selection only while it has the
// focus, takes it.
void TForm2::showHit()
{
    setB1Caption(QStringLiteral("Найти далее"));
    if (!Form1->isClosing()) {
        Form1->activateWindow();
        Form1->r->setFocus();
    }
    QCoreApplication::processEvents();
}

// A press is a move of the main window: one that comes while a book loads waits for the
// move under way to end.
void TForm2::B1Click(QObject *)
{
    Form1->moves().request(
        MoveQueue::Kind::Open, [this] { press(); }, MoveQueue::Span::Parts);
}

// Drives one press of the search (BibleSearch decides what comes next, and ends it). A
// press while a search of this dialog runs, or while its not-found box is open, does nothing.
// Its loads and its finds in the view are held as loads of a move: a move asked for in their
// pending events waits until they are done (and ends the search); one asked for while it
// lets events through between books is carried out there, and ends it too.
void TForm2::press()
{
    if (!m_search->begin())
        return;
    // Back goes to where the reader was when this press began.
    m_placeBeforePress = Form1->CurrentPlace();
    // A failure (a book that cannot be loaded) ends the press where it stands.
    const auto ended = qScopeGuard([this] { m_search->abandon(); });
    const QMetaObject::Connection opened = connect(Form1, &TForm1::bookOpenedFromTree, this,
                                                   [this] { m_search->bookOpenedFromTree(); });
    const QMetaObject::Connection closing = connect(Form1, &TForm1::closing, this,
                                                    [this] { m_search->mainWindowClosing(); });
    const auto disconnectBoth = qScopeGuard([&] {
        disconnect(opened);
        disconnect(closing);
    });
    if (Form1->isClosing())
        m_search->mainWindowClosing();

    for (;;) {
        const BibleSearch::Action action = m_search->next();
        switch (action.kind) {
        case BibleSearch::Action::TakeOptions:
            m_search->take(options());
            break;
        case BibleSearch::Action::TakeSearchText:
            takeSearchText();
            break;
        case BibleSearch::Action::FindInView: {
            bool hit = false;
            Form1->moves().hold([&] { hit = findInView(m_search->options()); });
            m_search->found(hit);
            break;
        }
        case BibleSearch::Action::NameBook:
            Form1->setWindowTitle(BookTitles[action.book - 1]);
            break;
        case BibleSearch::Action::LoadBook:
            Form1->moves().hold([] { Form1->ReadMat(); });
            break;
        case BibleSearch::Action::LetEventsThrough:
            QCoreApplication::processEvents();
            break;
        case BibleSearch::Action::AskAfterMiss:
            m_search->answered(continueAfterMiss());
            break;
        case BibleSearch::Action::HideDialog:
            close();
            break;
        case BibleSearch::Action::Done:
            return;
        }
    }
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
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QString(), QMessageBox::Ok | QMessageBox::Cancel);
    // The search text is shown as typed, never as markup, and shortened so that the box
    // with its buttons fits on the screen; the search itself used all of it.
    box.setTextFormat(Qt::PlainText);
    box.setFont(font());  // the dialog's, not the application's
    const QScreen *screen = Form1->screen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 640;
    box.setText(
        QStringLiteral("Текст \"%1\" не найден. Продолжить диалог?")
                    .arg(shownSearchText(ReadingState.SearchText, box.fontMetrics(), qBound(60, screenWidth / 2, 480))));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setWindowModality(Qt::ApplicationModal);
    // It must not open beneath the dialog, which stays on top.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // On Windows, owned by the dialog, it gets no task bar button of its own.
    if (QGuiApplication::platformName() == u"windows" && windowHandle()) {
        box.winId();
        if (QWindow *window = box.windowHandle())
            window->setTransientParent(windowHandle());
    }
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
