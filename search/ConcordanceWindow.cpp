// The concordance's window: the query, the search, the result list and its keys.
#include "ConcordanceWindow.h"

#include "Announcement.h"
#include "BibleCorpus.h"
#include "Catalogue.h"
#include "ConcordanceDelegate.h"
#include "ConcordanceModel.h"
#include "ConcordanceSearch.h"
#include "ConcordanceRun.h"
#include "FontFallback.h"
#include "Forms.h"
#include "Reference.h"
#include "SlavonicCorpus.h"
#include "RowListAccessible.h"
#include "RussianText.h"
#include "SearchScope.h"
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
#include <QScreen>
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
// The parts of the query that were not searched, named: ". Не понято: «#», «ИЛИ»".
QString notUnderstoodNote(const ConcordanceQuery &parsed)
{
    if (parsed.notUnderstood.isEmpty())
        return {};
    QStringList parts;
    for (const QString &part : parsed.notUnderstood.mid(0, 5))
        parts << QStringLiteral("«%1»").arg(part.size() > 30 ? part.left(30) + u'…' : part);
    return QStringLiteral(". Не понято: %1%2")
        .arg(parts.join(QStringLiteral(", ")), parsed.notUnderstood.size() > 5 ? QStringLiteral(" и др.") : QString());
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
    // The windows' font, the main window's design's.
    if (Form1)
        setFont(Form1->font());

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
    // Beside the fixed choices, any books or places, typed as "Перейти к месту" takes them.
    scope->setEditable(true);
    scope->setInsertPolicy(QComboBox::NoInsert);
    scope->lineEdit()->setPlaceholderText(QStringLiteral("Мф–Ин, Рим 1–8, Пс"));
    scope->setMinimumContentsLength(14);
    scope->setAccessibleName(QStringLiteral("Где искать"));
    texts = new QComboBox(this);
    texts->addItems({QStringLiteral("Синодальный"), QStringLiteral("Церковнославянский"), QStringLiteral("Оба")});
    texts->setAccessibleName(QStringLiteral("Какой текст"));
    // Heard by what it is: the label names it (on Linux a box is heard by its value, and
    // by the label it is labelled by).
    scopeLabel = new QLabel(QStringLiteral("Где искать:"), this);
    scopeLabel->setBuddy(scope);
    scope->lineEdit()->setAccessibleName(scope->accessibleName());
    scope->setToolTip(
        QStringLiteral("Вся Библия, один Завет, книга на экране, или книги и места: «Мф–Ин», «Рим 1–8», «Пс»"));
    summary = new QLabel(this);
    summary->setTextFormat(Qt::PlainText);
    // A long summary breaks its line rather than widen the window past a small screen.
    summary->setWordWrap(true);
    summary->setAccessibleName(QStringLiteral("Итог поиска"));

    model = new ConcordanceModel(this);
    // A row of the Church Slavonic text says so: "Ин 3:16, ц.-сл.".
    model->setReferenceText([this](int book, int chapter, int verse) {
        if (!m_resultTexts)
            return shortReference(book, chapter, verse);
        const QString reference = shortReference(m_resultTexts->catalogueBook(book), chapter, verse);
        return m_resultTexts->isSlavonic(book) ? reference + QStringLiteral(", ц.-сл.") : reference;
    });
    results = new QListView(this);
    results->setModel(model);
    results->setItemDelegate(new ConcordanceDelegate(results));
    // One height for every row: the view lays out and paints only the rows on screen.
    results->setUniformItemSizes(true);
    results->setSelectionMode(QAbstractItemView::ExtendedSelection);
    results->setAccessibleName(QStringLiteral("Найденные стихи"));
    results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RowListAccessible::install(results);
    books = new QListWidget(this);
    books->setAccessibleName(QStringLiteral("Книги"));
    RowListAccessible::install(books);

    auto *top = new QHBoxLayout;
    top->addWidget(query, 1);
    top->addWidget(findButton);
    // The options in two rows, so that the window's least width fits a small screen at a
    // large scale factor (800 x 600 at 2).
    auto *options = new QHBoxLayout;
    options->addWidget(allForms);
    options->addWidget(matchCase);
    options->addStretch(1);
    auto *where = new QHBoxLayout;
    where->addWidget(scopeLabel);
    where->addWidget(scope);
    where->addWidget(texts);
    where->addStretch(1);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(results);
    splitter->addWidget(books);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(options);
    layout->addLayout(where);
    layout->addWidget(summary);
    layout->addWidget(splitter, 1);
    resize(720, 440);
    splitter->setSizes({560, 160});

    // A change of scope or option after a search searches again: the rows never stand under
    // a choice they were not found with.
    const auto searchAgain = [this] {
        if (m_searched)
            search();
    };
    connect(scope, &QComboBox::currentIndexChanged, this, searchAgain);
    connect(texts, &QComboBox::currentIndexChanged, this, searchAgain);
    connect(allForms, &QCheckBox::toggled, this, searchAgain);
    connect(matchCase, &QCheckBox::toggled, this, searchAgain);
    connect(m_run, &ConcordanceRun::finished, this, &ConcordanceWindow::showResult);
    connect(findButton, &QPushButton::clicked, this, &ConcordanceWindow::search);
    connect(query, &QLineEdit::returnPressed, this, &ConcordanceWindow::search);
    connect(results, &QListView::doubleClicked, this, [this](const QModelIndex &i) { openRow(i.row()); });
    connect(books, &QListWidget::currentRowChanged, this, &ConcordanceWindow::chooseBook);
    query->installEventFilter(this);
    results->installEventFilter(this);

    // Ctrl+L, "Перейти к месту", here and in the find dialog as in the main window.
    for (QWidget *window : {Form2, static_cast<QWidget *>(this)}) {
        if (!window || !Form1)
            continue;
        auto *goTo = new QShortcut(Form1->N3->shortcut(), window);
        connect(goTo, &QShortcut::activated, Form1, [] { Form1->N3Click(Form1->N3); });
    }
    // Ctrl+Shift+F in the main window, the find dialog and here.
    for (QWidget *window : {static_cast<QWidget *>(Form1), Form2, static_cast<QWidget *>(this)}) {
        if (!window)
            continue;
        auto *open = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), window);
        connect(open, &QShortcut::activated, this, &ConcordanceWindow::present);
    }
    if (Form1) {
        // Right after the places' commands, before the blocks of the view's own.
        QMenu *menu = Form1->PopupMenu1;
        const QList<QAction *> actions = menu->actions();
        const qsizetype after = actions.indexOf(Form1->N4) + 1;
        auto *command = new QAction(QStringLiteral("Поиск по Библии…"), menu);
        menu->insertAction(after > 0 && after < actions.size() ? actions[after] : nullptr, command);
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
        // On a small screen it leaves room for its frame, so that its caption stays on it.
        if (const QScreen *screen = Form1->screen()) {
            const QSize room = screen->availableGeometry().size() * 0.9;
            resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
        }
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
        m_searched = false;
        openPlace(place);
        return;
    }
    // The text searched: the Synodal text's corpus, or the Church Slavonic text alone or
    // beside it, whose books the scope names through its own numbers.
    const SlavonicCorpus *other = texts->currentIndex() == 1   ? &SlavonicCorpus::slavonic()
                                  : texts->currentIndex() == 2 ? &SlavonicCorpus::both()
                                                               : nullptr;
    const ConcordanceCorpus *corpus = other ? other : m_corpus;
    m_resultTexts = other;
    m_searched = true;
    ConcordanceOptions options;
    options.allForms = allForms->isChecked();
    options.matchCase = matchCase->isChecked();
    // A fixed choice, or books and places typed in the box.
    SearchScope typedScope;
    const int choice = scope->findText(scope->currentText().trimmed(), Qt::MatchFixedString);
    if (choice < 0) {
        typedScope = SearchScope::parse(scope->currentText());
        if (!typedScope.ok()) {
            model->setResult(corpus, {});
            showBooks();
            setSummary(typedScope.error);
            return;
        }
    }
    switch (choice) {
    case OldTestament:
        options.lastBook = OldTestamentBooks;
        break;
    case NewTestament:
        options.firstBook = OldTestamentBooks + 1;
        break;
    case ShownBook: {
        const int shown = Form1 ? Form1->ShownBook() : 0;
        if (shown == 0) {
            model->setResult(corpus, {});
            showBooks();
            setSummary(QStringLiteral("Ни одна книга не открыта"));
            return;
        }
        options.firstBook = options.lastBook = shown;
        break;
    }
    default:
        break;
    }
    // Places typed in the scope name the catalogue's books: in the Church Slavonic text's
    // corpus, the same books through its own numbers.
    std::vector<ConcordancePlace> places = typedScope.places;
    if (other && !places.empty()) {
        std::vector<ConcordancePlace> mapped;
        for (const ConcordancePlace &place : places)
            for (int book = other->corpusFirst(place.book); book <= other->corpusLast(place.book); ++book) {
                ConcordancePlace inCorpus = place;
                inCorpus.book = book;
                mapped.push_back(inCorpus);
            }
        places = std::move(mapped);
    }
    if (other) {
        options.firstBook = other->corpusFirst(options.firstBook);
        if (options.lastBook > 0)
            options.lastBook = other->corpusLast(options.lastBook);
    }
    m_wordsIgnored = parsed.wordsIgnored;
    m_notUnderstood = notUnderstoodNote(parsed);
    m_runCorpus = corpus;
    if (m_run->start(*corpus, parsed, options, AnswerAtOnceMs, std::move(places))) {
        showResult();
        return;
    }
    setSummary(QStringLiteral("Идёт поиск…"));
}

bool ConcordanceWindow::searching() const
{
    return m_run->running();
}

void ConcordanceWindow::showResult()
{
    model->setResult(m_runCorpus ? m_runCorpus : m_corpus, m_run->takeResult());
    showBooks();
    const ConcordanceResult &result = model->result();
    QString line = concordanceSummary(int(result.verses.size()), int(result.books().size()));
    if (m_wordsIgnored)
        line += QStringLiteral(" (учтены только первые %1 запроса)")
                    .arg(RussianText::count(ConcordanceQuery::MaxWords, u"слово", u"слова", u"слов"));
    line += m_notUnderstood;
    setSummary(line);
    if (model->rowCount() > 0)
        results->setCurrentIndex(model->index(0));
}

// The summary line, its accessible text with it, announced to a screen reader.
void ConcordanceWindow::setSummary(const QString &text)
{
    Announcement::show(summary, text);
}

void ConcordanceWindow::showBooks()
{
    const QSignalBlocker blocker(books);
    books->clear();
    const std::vector<std::pair<int, int>> counts = model->result().books();
    if (counts.empty())
        return;
    books->addItem(QStringLiteral("Все книги — %1").arg(RussianText::number(qint64(model->result().verses.size()))));
    for (const auto &[book, count] : counts) {
        QString name = ShortName(m_resultTexts ? m_resultTexts->catalogueBook(book) : book);
        if (m_resultTexts && m_resultTexts->isSlavonic(book))
            name += QStringLiteral(" (ц.-сл.)");
        auto *item = new QListWidgetItem(
            QStringLiteral("%1 — %2").arg(RussianText::unbroken(name), RussianText::number(count)), books);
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
    // As "Перейти к месту" does: the verse selected; the rows of the last search go.
    model->setResult(m_corpus, {});
    showBooks();
    setSummary(QStringLiteral("Открыто место: %1").arg(RussianText::unbroken(FormatReference(place))));
    openText(place.book, start, end);
}

void ConcordanceWindow::openRow(int row)
{
    if (!Form1 || row < 0 || row >= model->rowCount())
        return;
    const auto [start, end] = model->matchSpan(row);
    const int book = model->hit(row).book;
    if (m_resultTexts && m_resultTexts->isSlavonic(book)) {
        Form1->OpenSlavonicPlace(m_resultTexts->catalogueBook(book), start, end);
        return;
    }
    openText(m_resultTexts ? m_resultTexts->catalogueBook(book) : book, start, end);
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
            setSummary(QStringLiteral("Поиск остановлен"));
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
        setSummary(QStringLiteral("Поиск остановлен"));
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
