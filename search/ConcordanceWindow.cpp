// The concordance's window: the query, the search, the result list and its keys.
#include "ConcordanceWindow.h"

#include "BibleCorpus.h"
#include "Catalogue.h"
#include "ConcordanceDelegate.h"
#include "ConcordanceModel.h"
#include "ConcordanceRun.h"
#include "FontFallback.h"
#include "Forms.h"
#include "Reference.h"
#include "TForm1.h"
#include "WindowRole.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
constexpr int OldTestamentBooks = 50;

QString shortReference(int book, int chapter, int verse)
{
    return FormatReference(Reference{book, chapter, verse, chapter, verse});
}

// The query as a place with a chapter, as "Перейти к месту" reads it ("Ин 3:16", "Пс 22"),
// when it is nothing but that: the book's name, then numbers.
bool placeOfQuery(const QString &text, Reference &place)
{
    const ReferenceParse parsed = ParseReference(text);
    if (!parsed.ok() || parsed.reference.chapterFrom == 0)
        return false;
    QString name = text.trimmed();
    static const QString tail = QStringLiteral("0123456789:;.,-\u2013\u2014 \t");
    while (!name.isEmpty() && tail.contains(name.back()))
        name.chop(1);
    if (name.isEmpty() || FindBookByName(name).book != parsed.reference.book)
        return false;
    place = parsed.reference;
    return true;
}
}  // namespace

ConcordanceWindow::ConcordanceWindow(const ConcordanceCorpus *corpus, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_corpus(corpus ? corpus : &BibleCorpus::instance()),
      m_run(new ConcordanceRun(this))
{
    FontFallback::install();
    WindowRole::set(staticMetaObject.className(), QAccessible::Dialog);
    setWindowTitle(QStringLiteral("Поиск по Библии"));
    setAccessibleName(windowTitle());

    query = new QLineEdit(this);
    query->setAccessibleName(QStringLiteral("Что искать"));
    query->setPlaceholderText(QStringLiteral("Слова, \"фраза\", начало*"));
    findButton = new QPushButton(QStringLiteral("Найти"), this);
    allForms = new QCheckBox(QStringLiteral("Все формы слова"), this);
    allForms->setChecked(true);
    matchCase = new QCheckBox(QStringLiteral("С учётом регистра"), this);
    scope = new QComboBox(this);
    scope->addItems({QStringLiteral("Вся Библия"), QStringLiteral("Ветхий Завет"), QStringLiteral("Новый Завет"),
                     QStringLiteral("Книга на экране")});
    scope->setAccessibleName(QStringLiteral("Где искать"));
    summary = new QLabel(this);
    summary->setTextFormat(Qt::PlainText);
    summary->setAccessibleName(QStringLiteral("Итог поиска"));

    model = new ConcordanceModel(this);
    model->setReferenceText(shortReference);
    results = new QListView(this);
    results->setModel(model);
    results->setItemDelegate(new ConcordanceDelegate(results));
    // One height for every row: the view lays out and paints only the rows on screen.
    results->setUniformItemSizes(true);
    results->setSelectionMode(QAbstractItemView::ExtendedSelection);
    results->setAccessibleName(QStringLiteral("Найденные стихи"));
    results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    books = new QListWidget(this);
    books->setAccessibleName(QStringLiteral("Книги"));

    auto *top = new QHBoxLayout;
    top->addWidget(query, 1);
    top->addWidget(findButton);
    auto *options = new QHBoxLayout;
    options->addWidget(allForms);
    options->addWidget(matchCase);
    options->addWidget(scope);
    options->addStretch(1);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(results);
    splitter->addWidget(books);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(options);
    layout->addWidget(summary);
    layout->addWidget(splitter, 1);
    resize(720, 440);
    splitter->setSizes({560, 160});

    connect(m_run, &ConcordanceRun::finished, this, &ConcordanceWindow::showResult);
    connect(findButton, &QPushButton::clicked, this, &ConcordanceWindow::search);
    connect(query, &QLineEdit::returnPressed, this, &ConcordanceWindow::search);
    connect(results, &QListView::doubleClicked, this, [this](const QModelIndex &i) { openRow(i.row()); });
    connect(books, &QListWidget::currentRowChanged, this, &ConcordanceWindow::chooseBook);
    query->installEventFilter(this);
    results->installEventFilter(this);

    // Ctrl+Shift+F in the main window, the find dialog and here.
    for (QWidget *window : {static_cast<QWidget *>(Form1), Form2, static_cast<QWidget *>(this)}) {
        if (!window)
            continue;
        auto *open = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), window);
        connect(open, &QShortcut::activated, this, &ConcordanceWindow::present);
    }
    if (Form1) {
        QAction *command = Form1->PopupMenu1->addAction(QStringLiteral("Поиск по Библии…"));
        // Shown in the menu as the other commands' keys are; the key itself is the shortcut above.
        command->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
        // As the menu's other commands, it runs once the press that opened the menu is done.
        connect(command, &QAction::triggered, this, &ConcordanceWindow::present, Qt::QueuedConnection);
    }
}

ConcordanceWindow::~ConcordanceWindow() = default;

void ConcordanceWindow::present()
{
    // The first time beside the main window, to its right, or over its right part where the
    // screen has no room; the screen fit moves it onto the screen where it must.
    if (!m_placed && Form1) {
        m_placed = true;
        const QRect main = Form1->frameGeometry();
        move(main.right() + 8, main.top());
    }
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    query->setFocus();
    query->selectAll();
}

void ConcordanceWindow::search()
{
    const QString text = query->text();
    const ConcordanceQuery parsed = ConcordanceQuery::parse(text);
    if (parsed.blank)
        return;
    // A new query replaces the one running.
    m_run->stop();
    if (Reference place; placeOfQuery(text, place)) {
        openPlace(place);
        return;
    }
    ConcordanceOptions options;
    options.allForms = allForms->isChecked();
    options.matchCase = matchCase->isChecked();
    switch (scope->currentIndex()) {
    case OldTestament:
        options.lastBook = OldTestamentBooks;
        break;
    case NewTestament:
        options.firstBook = OldTestamentBooks + 1;
        break;
    case ShownBook: {
        const int shown = Form1 ? Form1->ShownBook() : 0;
        if (shown == 0) {
            model->setResult(m_corpus, {});
            showBooks();
            summary->setText(QStringLiteral("Ни одна книга не открыта"));
            return;
        }
        options.firstBook = options.lastBook = shown;
        break;
    }
    default:
        break;
    }
    m_wordsIgnored = parsed.wordsIgnored;
    if (m_run->start(*m_corpus, parsed, options, AnswerAtOnceMs)) {
        showResult();
        return;
    }
    summary->setText(QStringLiteral("Идёт поиск…"));
    summary->setAccessibleDescription(summary->text());
}

bool ConcordanceWindow::searching() const
{
    return m_run->running();
}

void ConcordanceWindow::showResult()
{
    model->setResult(m_corpus, m_run->takeResult());
    showBooks();
    const ConcordanceResult &result = model->result();
    QString line = concordanceSummary(int(result.verses.size()), int(result.books().size()));
    if (m_wordsIgnored)
        line += QStringLiteral(" (учтены только первые %1 слова запроса)").arg(ConcordanceQuery::MaxWords);
    summary->setText(line);
    summary->setAccessibleDescription(line);
    if (model->rowCount() > 0)
        results->setCurrentIndex(model->index(0));
}

void ConcordanceWindow::showBooks()
{
    const QSignalBlocker blocker(books);
    books->clear();
    const std::vector<std::pair<int, int>> counts = model->result().books();
    if (counts.empty())
        return;
    books->addItem(QStringLiteral("Все книги — %1").arg(model->result().verses.size()));
    for (const auto &[book, count] : counts) {
        auto *item = new QListWidgetItem(QStringLiteral("%1 — %2").arg(ShortName(book)).arg(count), books);
        item->setData(Qt::UserRole, book);
    }
    books->setCurrentRow(0);
}

void ConcordanceWindow::chooseBook(int listRow)
{
    const QListWidgetItem *item = books->item(listRow);
    model->setBookFilter(item ? item->data(Qt::UserRole).toInt() : 0);
    if (model->rowCount() > 0)
        results->setCurrentIndex(model->index(0));
}

void ConcordanceWindow::openPlace(const Reference &place)
{
    int start = 0, end = 0;
    if (!ReferencePositions(place, start, end))
        return;
    summary->setText(QStringLiteral("Открыто место: %1").arg(FormatReference(place)));
    openText(place.book, start, start);
}

void ConcordanceWindow::openRow(int row)
{
    if (!Form1 || row < 0 || row >= model->rowCount())
        return;
    const auto [start, end] = model->matchSpan(row);
    openText(model->hit(row).book, start, end);
}

// Opens the book in the main window and selects [start, end) in it, as "Перейти к месту"
// does.
void ConcordanceWindow::openText(int book, int start, int end)
{
    if (Form1)
        Form1->OpenPlace(book, start, end);
}

void ConcordanceWindow::copyRows()
{
    QList<int> rows;
    for (const QModelIndex &i : results->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    if (!rows.isEmpty())
        QApplication::clipboard()->setText(model->copyText(rows));
}

void ConcordanceWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape stops a query that is running; otherwise it closes the window, as it closes
    // the program's dialogs (closing only hides it).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (searching()) {
            m_run->stop();
            summary->setText(QStringLiteral("Поиск остановлен"));
            summary->setAccessibleDescription(summary->text());
            return;
        }
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConcordanceWindow::closeEvent(QCloseEvent *event)
{
    // A query nobody will see the answer of is not worth finishing.
    if (searching()) {
        m_run->stop();
        summary->setText(QStringLiteral("Поиск остановлен"));
        summary->setAccessibleDescription(summary->text());
    }
    QWidget::closeEvent(event);
}

bool ConcordanceWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == query && key->key() == Qt::Key_Down && model->rowCount() > 0) {
            results->setFocus();
            if (!results->currentIndex().isValid())
                results->setCurrentIndex(model->index(0));
            return true;
        }
        if (watched == results) {
            if (key->matches(QKeySequence::Copy)) {
                copyRows();
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && results->currentIndex().isValid()) {
                openRow(results->currentIndex().row());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
