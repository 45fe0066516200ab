// The export's window: the choices, the job and its progress.
#include "ExportDialog.h"

#include "BibleCorpus.h"
#include "Catalogue.h"
#include "ConcordanceModel.h"
#include "ConcordanceWindow.h"
#include "FontFallback.h"
#include "Forms.h"
#include "Reference.h"
#include "RichView.h"
#include "TForm1.h"
#include "WindowRole.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// Both tables are indexed by the `Where` value, which is also the row in the `where` list, so the
// enum, the list and these two must keep one order: Printer 0, Pdf 1, Html 2, Odt 3. The printer's
// entries are empty because run() reads the tables only for a file.
const char *const Suffixes[] = {"", "pdf", "html", "odt"};
const char *const Filters[] = {"", "PDF (*.pdf)", "HTML (*.html *.htm)", "ODT (*.odt)"};

// A file name from a title: its letters and digits, the rest as blanks.
QString fileNameOf(const QString &title)
{
    // The title "Мф 5:3–7" becomes "Мф 5 3 7": the colon and the en dash turn into blanks, while a
    // plain hyphen stays. Slashes and dots go the same way, so a title can add neither a folder
    // nor a suffix to the suggested name.
    QString name;
    for (const QChar c : title)
        name += (c.isLetterOrNumber() || c == u'-' || c == u' ') ? c : QChar(u' ');
    // Collapses the runs of blanks left by replaced characters and trims the ends. A title of
    // punctuation alone ends up empty here and gets the fallback name.
    name = name.simplified();
    return name.isEmpty() ? QStringLiteral("Тарвель") : name;
}
}  // namespace

// Builds the controls, sets the default file and print handlers, then connects the job.
// `concordance` may be null, which leaves "Найденные стихи" disabled. The main window has to exist
// by now for its menu command and shortcut to be added.
ExportDialog::ExportDialog(ConcordanceWindow *concordance, QWidget *parent)
    : QDialog(parent),
      m_concordance(concordance),
      m_job(new ExportJob(this))
{
    FontFallback::install();
    WindowRole::set(staticMetaObject.className(), QAccessible::Dialog);
    setWindowTitle(QStringLiteral("Печать и экспорт"));

    selection = new QRadioButton(QStringLiteral("Выделенный текст"), this);
    passage = new QRadioButton(QStringLiteral("Место:"), this);
    passageEdit = new QLineEdit(this);
    passageEdit->setAccessibleName(QStringLiteral("Место"));
    passageEdit->setPlaceholderText(QStringLiteral("Мф 5–7, Быт 1:31–2:3, Пс 22"));
    shownBook = new QRadioButton(QStringLiteral("Книга на экране"), this);
    results = new QRadioButton(QStringLiteral("Найденные стихи"), this);
    // Adding the radio buttons to this box's layout makes the box their parent. Radio buttons with
    // one parent exclude each other, so this also keeps a single source chosen, and addSource()
    // relies on it for the further ones.
    auto *whatBox = new QGroupBox(QStringLiteral("Что"), this);
    auto *whatLayout = new QVBoxLayout(whatBox);
    whatLayout->addWidget(selection);
    auto *passageRow = new QHBoxLayout;
    passageRow->addWidget(passage);
    passageRow->addWidget(passageEdit, 1);
    whatLayout->addLayout(passageRow);
    whatLayout->addWidget(shownBook);
    whatLayout->addWidget(results);

    verseNumbers = new QCheckBox(QStringLiteral("Номера стихов"), this);
    verseNumbers->setChecked(true);
    readingFont = new QCheckBox(QStringLiteral("Шрифт для чтения"), this);
    readingFont->setChecked(true);
    titleBox = new QCheckBox(QStringLiteral("Ссылка заголовком"), this);
    titleBox->setChecked(true);
    // Offered while the main window shows the second column.
    slavonic = new QCheckBox(QStringLiteral("Церковнославянский текст"), this);
    slavonic->setChecked(true);
    auto *howBox = new QGroupBox(QStringLiteral("Как"), this);
    auto *howLayout = new QVBoxLayout(howBox);
    howLayout->addWidget(verseNumbers);
    howLayout->addWidget(readingFont);
    howLayout->addWidget(titleBox);
    howLayout->addWidget(slavonic);

    where = new QComboBox(this);
    where->addItems({QStringLiteral("Принтер"), QStringLiteral("PDF"), QStringLiteral("HTML"), QStringLiteral("ODT")});
    where->setAccessibleName(QStringLiteral("Куда"));
    auto *whereRow = new QFormLayout;
    whereRow->addRow(QStringLiteral("Куда:"), where);

    message = new QLabel(this);
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    progress = new QProgressBar(this);
    // The job's progress value goes to the bar unscaled, so it has to be counted on this range:
    // 250 shows a quarter done.
    progress->setRange(0, 1000);
    progress->setTextVisible(false);
    progress->setAccessibleName(QStringLiteral("Ход экспорта"));
    progress->hide();

    goButton = new QPushButton(QStringLiteral("Печать…"), this);
    goButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    // Enabled only between run() and finished(), in turn with goButton.
    cancelButton->setEnabled(false);
    closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(goButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(whatBox);
    layout->addWidget(howBox);
    layout->addLayout(whereRow);
    layout->addWidget(message);
    layout->addWidget(progress);
    layout->addLayout(buttons);

    // An empty answer means the reader cancelled, and run() then writes nothing. A replacement has
    // to keep to that.
    chooseFile = [](QWidget *parent, const QString &suggested, const QString &filter) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить"), suggested, filter);
    };
    // The preview asks for its pages through paintRequested and may do so more than once, so the
    // lambda prints the whole document afresh each time. It holds a bare pointer: the caller must
    // keep the document alive until exec() returns, as finished() does.
    printDocument = [](QWidget *parent, QTextDocument *document) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(document->metaInformation(QTextDocument::DocumentTitle));
        QPrintPreviewDialog preview(&printer, parent);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [document](QPrinter *to) { document->print(to); });
        preview.exec();
    };

    // The list starts on the printer, which is why goButton is created with the caption for
    // printing.
    connect(where, &QComboBox::currentIndexChanged, this, [this](int index) {
        goButton->setText(index == Printer ? QStringLiteral("Печать…") : QStringLiteral("Сохранить…"));
    });
    // textEdited comes only from the reader's typing, so a setText() from code leaves the chosen
    // source as it was.
    connect(passageEdit, &QLineEdit::textEdited, this, [this] { passage->setChecked(true); });
    connect(passageEdit, &QLineEdit::returnPressed, this, &ExportDialog::run);
    connect(goButton, &QPushButton::clicked, this, &ExportDialog::run);
    connect(cancelButton, &QPushButton::clicked, m_job, &ExportJob::cancel);
    // close() sends the close event, and closeEvent() stops a running export.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_job, &ExportJob::progress, progress, &QProgressBar::setValue);
    connect(m_job, &ExportJob::finished, this, &ExportDialog::finished);

    if (Form1) {
        QAction *command = Form1->PopupMenu1->addAction(QStringLiteral("Печать и экспорт…"));
        command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        // As the menu's other commands, it runs once the press that opened the menu is done.
        connect(
            command, &QAction::triggered, this, [this] { present(Selection); }, Qt::QueuedConnection);
        // The shortcut belongs to the main window and works while that window is active. The
        // concordance's window has its own below, so the window in use decides whether the dialog
        // starts on the selection or on the verses found.
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), Form1), &QShortcut::activated, this,
                [this] { present(Selection); });
    }
    if (m_concordance)
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), m_concordance), &QShortcut::activated, this,
                [this] { present(Results); });
}

ExportDialog::~ExportDialog() = default;

void ExportDialog::addSource(ExportSource *source)
{
    // The source is kept as a bare pointer and asked available() each time the choices are
    // updated, so it must outlive the dialog.
    auto *button = new QRadioButton(source->name(), this);
    // `results` stands in the "Что" box, so its parent leads to the layout where the new button
    // joins the exclusive group.
    if (auto *box = qobject_cast<QGroupBox *>(results->parentWidget()))
        box->layout()->addWidget(button);
    m_sources.emplace_back(button, source);
    updateChoices();
}

// Enables what can be exported now. It does not uncheck a choice that has become unavailable, so
// the readers of these buttons test isEnabled() along with isChecked(). The passage has no
// condition and serves as the last resort in present().
void ExportDialog::updateChoices()
{
    const bool hasSelection = Form1 && Form1->ShownBook() > 0 && Form1->r->textCursor().hasSelection();
    selection->setEnabled(hasSelection);
    shownBook->setEnabled(Form1 && Form1->ShownBook() > 0);
    results->setEnabled(m_concordance && !m_concordance->model->result().verses.empty());
    slavonic->setEnabled(Form1 && Form1->ShownBook() > 0 && Form1->r->parallelLayout());
    for (const auto &[button, source] : m_sources)
        button->setEnabled(source->available());
}

void ExportDialog::present(What what)
{
    // Must come before the choice below, which goes by isEnabled().
    updateChoices();
    // While an export runs, its message and the choices stay as they are, and the window is only
    // brought forward.
    if (!isRunning()) {
        // In the order of `What`, which indexes it.
        QRadioButton *wanted[] = {selection, passage, shownBook, results};
        QRadioButton *chosen = wanted[what];
        // With nothing selected but a book on display, Ctrl+P in the main window falls to the
        // whole book; with no book either, to the typed passage.
        if (!chosen->isEnabled())
            chosen = selection->isEnabled() ? selection : shownBook->isEnabled() ? shownBook : passage;
        chosen->setChecked(true);
        message->clear();
    }
    // Before the first showing there is no native window to tie to the main one. winId() creates
    // it, so windowHandle() is no longer null on the next line, and later calls skip this block.
    if (!windowHandle() && Form1) {
        winId();
        windowHandle()->setTransientParent(Form1->windowHandle());
    }
    // Clears the minimised flag alone, so a maximised window comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    (passage->isChecked() ? static_cast<QWidget *>(passageEdit) : goButton)->setFocus();
}

void ExportDialog::showEvent(QShowEvent *event)
{
    // Covers a show() that did not come through present() and a return from the minimised state,
    // when the selection or the book may have changed.
    updateChoices();
    QDialog::showEvent(event);
}

ExportText ExportDialog::chosenText(QString &error) const
{
    // The Church Slavonic text is added after the source is settled, so one step serves the
    // built-in sources and the added ones alike.
    ExportText text = chosenSource(error);
    if (slavonic->isChecked() && slavonic->isEnabled())
        Export::addSlavonic(text);
    return text;
}

// Returns the text of the first source both checked and enabled. The error is cleared first,
// because run() judges by it whether the text can be used.
ExportText ExportDialog::chosenSource(QString &error) const
{
    error.clear();
    const BibleCorpus &corpus = BibleCorpus::instance();
    if (selection->isChecked() && selection->isEnabled()) {
        // In the Synodal text's positions: in two columns the view's are the table's, and a
        // selection in the Church Slavonic column stands for its verses whole.
        const int start = Form1->r->selStart();
        // The end is one past the last selected character: start 100 with length 20 gives 100 and
        // 120.
        return Export::selection(corpus, Form1->ShownBook(), start, start + Form1->r->selLength());
    }
    if (shownBook->isChecked() && shownBook->isEnabled())
        return Export::passage(corpus, Reference{Form1->ShownBook()});
    if (results->isChecked() && results->isEnabled())
        return Export::results(corpus, m_concordance->model->result(), m_concordance->query->text().trimmed());
    for (const auto &[button, source] : m_sources)
        if (button->isChecked() && button->isEnabled())
            return source->text();
    if (passage->isChecked()) {
        // Read as "Перейти к месту" reads it.
        const ReferenceParse parsed = ParseReference(passageEdit->text());
        // An empty field gets a hint with an example; anything else gets the parser's own message.
        if (!parsed.ok()) {
            error = passageEdit->text().trimmed().isEmpty() ? QStringLiteral("Укажите место, например «Мф 5–7».")
                                                            : parsed.error;
            return {};
        }
        return Export::passage(corpus, parsed.reference);
    }
    // Reached when nothing is checked, or when the checked source has since been disabled.
    error = QStringLiteral("Выберите, что печатать.");
    return {};
}

ExportOptions ExportDialog::chosenOptions() const
{
    ExportOptions options;
    options.verseNumbers = verseNumbers->isChecked();
    options.title = titleBox->isChecked();
    // The books' own face and size, or the reader's.
    options.font = QFont(QStringLiteral("Times New Roman"));
    options.font.setPointSizeF(RichView::BooksPointSize);
    if (readingFont->isChecked() && Form1) {
        // Family and size are replaced independently: an empty family or a size of 0 keeps the
        // books' own value.
        if (!Form1->r->readingFamily().isEmpty())
            options.font.setFamily(Form1->r->readingFamily());
        if (Form1->r->readingPointSize() > 0)
            options.font.setPointSizeF(Form1->r->readingPointSize());
    }
    return options;
}

bool ExportDialog::isRunning() const
{
    return m_job->isRunning();
}

void ExportDialog::run()
{
    // Enter in the passage field calls run() too, even while goButton is disabled, so the button's
    // state alone would not prevent a second start.
    if (isRunning())
        return;
    QString error;
    ExportText text = chosenText(error);
    // Tested before the verse count: a failed choice also returns an empty text, and its specific
    // message would be lost to the general one.
    if (!error.isEmpty()) {
        message->setText(error);
        return;
    }
    if (text.verseCount() == 0) {
        message->setText(QStringLiteral("Здесь нет ни одного стиха."));
        return;
    }
    const int target = where->currentIndex();
    // Kept for finished(), which comes when the job ends; by then the reader may have picked
    // another target in the list.
    m_printing = target == Printer;
    Export::Format format = Export::Format::Document;
    if (!m_printing) {
        // A title "Мф 5:3" with PDF chosen (target 1) suggests "Мф 5 3.pdf" in the home folder.
        const QString suffix = QString::fromLatin1(Suffixes[target]);
        const QString suggested = QDir::home().filePath(fileNameOf(text.title) + u'.' + suffix);
        m_path = chooseFile(this, suggested, QString::fromLatin1(Filters[target]));
        if (m_path.isEmpty())
            return;  // nothing is written where the reader did not say
        if (QFileInfo(m_path).suffix().isEmpty())
            m_path += u'.' + suffix;
        format = target == Pdf ? Export::Format::Pdf : target == Html ? Export::Format::Html : Export::Format::Odt;
    }
    // The window is put into its running state before start(), so that finished() has the last
    // word even if the job ends at once. The title is also read here because start() is given the
    // text by move.
    message->setText(QStringLiteral("Идёт подготовка: %1…").arg(text.title));
    progress->setValue(0);
    progress->show();
    goButton->setEnabled(false);
    cancelButton->setEnabled(true);
    m_job->start(std::move(text), chosenOptions(), format, m_path);
}

// Undoes the running state set by run(), then reports the error, opens the preview or names the
// file written.
void ExportDialog::finished(const QString &error)
{
    progress->hide();
    goButton->setEnabled(true);
    cancelButton->setEnabled(false);
    if (!error.isEmpty()) {
        message->setText(error);
    } else if (m_printing) {
        message->clear();
        // The pointer owns the document for as long as the preview is open and frees it
        // afterwards. If the job hands over none, nothing is shown.
        if (std::unique_ptr<QTextDocument> document = m_job->takeDocument())
            printDocument(this, document.get());
    } else {
        message->setText(QStringLiteral("Записано: %1").arg(QDir::toNativeSeparators(m_path)));
    }
    // Sent last, so for printing it comes after the preview has closed. An empty message then
    // means that the document was prepared, not that it went to paper.
    emit done(error);
}

void ExportDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape stops a running export; otherwise it closes the window.
    if (event->key() == Qt::Key_Escape && isRunning()) {
        // Returning here keeps the key from QDialog, whose Escape would dismiss the window; it
        // takes another Escape, once the job has stopped, to do that.
        m_job->cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ExportDialog::closeEvent(QCloseEvent *event)
{
    // Closing the window stops what it is writing: nothing is left half written.
    m_job->cancel();
    QDialog::closeEvent(event);
}
