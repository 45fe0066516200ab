// Print and export: the text of a passage, a selection, the verses found and the notebook's
// marks, with or without the Church Slavonic text, written as PDF, HTML and ODT and read
// back (pdftotext, an XML reader, the ODT's content.xml): the verses exact, in order, with
// their places; a cancel leaves no file; the window's passage read as "Перейти к месту"
// reads it, its sources offered while they have something to give.
#include "BibleCorpus.h"
#include "BookNames.h"
#include "Catalogue.h"
#include "ConcordanceModel.h"
#include "ConcordanceWindow.h"
#include "ExportDialog.h"
#include "ExportWriter.h"
#include "Forms.h"
#include "GoToDialog.h"
#include "Notebook.h"
#include "NotebookSession.h"
#include "ParallelLayout.h"
#include "PdfTextWriter.h"
#include "Reference.h"
#include "RichView.h"
#include "SlavonicText.h"
#include "Startup.h"
#include "TForm1.h"
#include "VerseMap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QXmlStreamReader>

namespace {
const BibleCorpus &corpus()
{
    return BibleCorpus::instance();
}

ExportText passageOf(const QString &typed)
{
    const ReferenceParse parsed = ParseReference(typed);
    return parsed.ok() ? Export::passage(corpus(), parsed.reference) : ExportText{};
}

ExportOptions options(bool numbers = true)
{
    ExportOptions o;
    o.verseNumbers = numbers;
    o.font = QFont(QStringLiteral("Times New Roman"));
    o.font.setPointSizeF(12);
    return o;
}

// What a verse reads as in a file: its number (or reference) and its text.
QString verseLine(const ExportPart &part, bool numbers)
{
    if (part.withReference)
        return Export::verseReference(part) + u' ' + part.text;
    return numbers ? QString::number(part.verse) + u'\u00a0' + part.text : part.text;
}

// Every line a file holds for the text, in order: headings, notes, verses and the Church
// Slavonic text beneath a verse.
QStringList linesOf(const ExportText &text, bool numbers)
{
    QStringList lines;
    for (const ExportPart &part : text.parts) {
        lines << (part.kind == ExportPart::Verse ? verseLine(part, numbers) : part.text);
        if (!part.parallel.isEmpty())
            lines << part.parallel;
    }
    return lines;
}

// A few marks of every kind, out of order, one of them not found in the text.
QList<Mark> someMarks()
{
    const auto mark = [](const QString &place, MarkKind kind, const QString &note = {}) {
        const Reference r = ParseReference(place).reference;
        Mark m;
        m.book = r.book;
        m.chapterFrom = r.chapterFrom;
        m.verseFrom = r.verseFrom;
        m.chapterTo = r.chapterTo;
        m.verseTo = r.verseTo;
        m.kind = kind;
        m.note = note;
        return m;
    };
    Mark lost = mark(u"Ин 3:17"_qs, MarkKind::Note, u"из другого перевода"_qs);
    lost.notFound = true;
    Mark words = mark(u"Ин 3:18"_qs, MarkKind::Blue);
    words.offsetFrom = 4;
    words.offsetTo = 20;
    return {mark(u"Ин 3:16–17"_qs, MarkKind::Note, u"Любовь Божия\nко всему миру"_qs), lost, words,
            mark(u"Пс 22:1"_qs, MarkKind::Bookmark), mark(u"Быт 1:1"_qs, MarkKind::Yellow)};
}

QString squeezed(QString text)
{
    text.replace(u'\u00a0', u' ');
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    return text;
}

// The paragraphs of an XML text (HTML's <p>, ODT's <text:p>, or any of `paragraphs`), each
// as one line of text.
QStringList paragraphsOf(const QByteArray &xml, const QStringList &paragraphs)
{
    QStringList found;
    QXmlStreamReader reader(xml);
    QString current;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && paragraphs.contains(reader.qualifiedName())) {
            if (depth++ == 0)
                current.clear();
        } else if (reader.isEndElement() && paragraphs.contains(reader.qualifiedName())) {
            if (--depth == 0)
                found << current;
        } else if (reader.isStartElement() && reader.qualifiedName() == u"text:s" && depth > 0) {
            const int count = reader.attributes().value(QStringLiteral("text:c")).toInt();
            current += QString(std::max(count, 1), u' ');
        } else if (reader.isCharacters() && depth > 0) {
            current += reader.text();
        }
    }
    if (reader.hasError())
        qWarning() << "XML error:" << reader.errorString() << reader.lineNumber();
    return found;
}

// The text's lines, which must stand in the file's paragraphs in order.
void expectVersesInOrder(const QStringList &paragraphs, const ExportText &text, bool numbers)
{
    QStringList lines;
    for (const QString &p : paragraphs) {
        QString line = p;
        line.replace(u'\u00a0', u' ');
        lines << line.simplified();
    }
    int at = 0;
    for (QString want : linesOf(text, numbers)) {
        want.replace(u'\u00a0', u' ');
        want = want.simplified();
        while (at < lines.size() && lines[at] != want)
            ++at;
        QVERIFY2(at < lines.size(), qPrintable(u"Missing or out of order: "_qs + want));
        ++at;
    }
}

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The tools that read a PDF's text and an ODT's parts back are Debian's; a Windows build's
// tests (run under Wine) have none and check what they can read themselves.
#ifdef Q_OS_WIN
#define REQUIRE_TOOL(path, name)                                                                                       \
    if ((path).isEmpty())                                                                                              \
        QSKIP(name " is not at hand on this system: the file is checked as written only");
#else
#define REQUIRE_TOOL(path, name) QVERIFY2(!(path).isEmpty(), name " is needed to read the file back")
#endif
// The text pdftotext reads from a PDF file, in the order of its pages and lines; empty
// where it cannot be read.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(tool("pdftotext"), {u"-raw"_qs, u"-enc"_qs, u"UTF-8"_qs, path, u"-"_qs});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Text with each run of white space (the ends of lines, a no-break space) as one blank.
QString spaced(QString text)
{
    text.replace(u'\u00a0', u' ');
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// A family with Cyrillic whose faces have no TrueType outlines (PostScript ones, in CFF or
// Type 1), or an empty string where the system has none.
QString familyWithoutTrueType()
{
    for (const QString &family : QFontDatabase::families(QFontDatabase::Cyrillic)) {
        const QRawFont raw = QRawFont::fromFont(QFont(family, 12));
        if (raw.isValid() && raw.familyName() == family && raw.fontTable("glyf").isEmpty()
            && raw.supportsCharacter(QChar(u'Ж')))
            return family;
    }
    return {};
}
}  // namespace

class TestExport : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<TarvelWindows> windows;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // TARVEL_KEEP_EXPORTS keeps the files written, to look at.
        dir.setAutoRemove(qEnvironmentVariableIsEmpty("TARVEL_KEEP_EXPORTS"));
        windows = createWindows();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanupTestCase() { windows.reset(); }

    // Passages: the verses of the reference, exact and in order, headings between chapters.
    void passages_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("first");  // chapter:verse
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("headings");
        QTest::newRow("chapters") << u"Мф 5–7"_qs << u"Мф 5–7"_qs << u"5:1"_qs << u"7:29"_qs << 3;
        QTest::newRow("across chapters") << u"Быт 1:31–2:3"_qs << u"Быт 1:31–2:3"_qs << u"1:31"_qs << u"2:3"_qs << 2;
        QTest::newRow("psalm") << u"Пс 22"_qs << u"Пс 22"_qs << u"22:1"_qs << u"22:6"_qs << 0;
        QTest::newRow("one verse") << u"Ин 3:16"_qs << u"Ин 3:16"_qs << u"3:16"_qs << u"3:16"_qs << 0;
        QTest::newRow("book") << u"Иуд"_qs << u"Послание Иуды"_qs << u"1:1"_qs << u"1:25"_qs << 1;
    }
    void passages()
    {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, headings);
        const ExportText text = passageOf(typed);
        QCOMPARE(text.title.isEmpty(), false);
        if (typed != u"Иуд")
            QCOMPARE(text.title, title);
        QStringList places;
        int headingCount = 0;
        int previous = -1;
        const int book = ParseReference(typed).reference.book;
        for (const ExportPart &part : text.parts) {
            if (part.kind == ExportPart::Heading) {
                ++headingCount;
                continue;
            }
            places << u"%1:%2"_qs.arg(part.chapter).arg(part.verse);
            // The verse's text as the corpus has it, the next after the one before.
            bool found = false;
            for (int i = previous + 1; i < corpus().verseCount(book); ++i) {
                const ConcordanceVerse v = corpus().verse(book, i);
                if (v.chapter == part.chapter && v.verse == part.verse) {
                    QCOMPARE(part.text, corpus().verseText(book, i).toString());
                    QVERIFY(i == previous + 1 || previous == -1);
                    previous = i;
                    found = true;
                    break;
                }
            }
            QVERIFY(found);
        }
        QCOMPARE(places.first(), first);
        QCOMPARE(places.last(), last);
        QCOMPARE(headingCount, headings);
    }

    // A selection: the verses it touches, the first and last cut to it.
    void selectionIsCut()
    {
        const Reference john = ParseReference(u"Ин 3:16–17"_qs).reference;
        int start = 0, end = 0;
        QVERIFY(ReferencePositions(john, start, end));
        const QStringView all = corpus().text(john.book);
        // From the middle of verse 16 to the middle of verse 17.
        const int from = start + 20, to = end - 20;
        const ExportText text = Export::selection(corpus(), john.book, from, to);
        QCOMPARE(text.verseCount(), 2);
        QCOMPARE(text.parts[0].verse, 16);
        QCOMPARE(text.parts[1].verse, 17);
        QVERIFY(all.sliced(from).startsWith(text.parts[0].text));
        QVERIFY(all.sliced(0, to).trimmed().endsWith(text.parts[1].text));
        QCOMPARE(text.title, FormatReference(ReferenceForSelection(john.book, from, to)));
    }

    // Each format written and read back: the verses exact, in order, with numbers or
    // references as chosen.
    // "Выделенный текст" in two columns: the verses the reader selected, whichever column
    // the selection is in, as the same selection in one column gives them. The view's
    // positions are then the table's; a selection in the Church Slavonic column stands for
    // its verses whole, and one over rows of a column selects the cells whole.
    void selectionInTwoColumns_data()
    {
        QTest::addColumn<QString>("typed");  // the verses the selection touches
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("inset");   // into the first verse, back from the last's end
        QTest::addColumn<bool>("whole");  // the same in one column: the verses whole
        const int synodal = ParallelLayout::SynodalColumn, slavonic = ParallelLayout::SlavonicColumn;
        QTest::newRow("Synodal, within a verse") << u"Ин 3:16"_qs << synodal << 20 << false;
        QTest::newRow("Synodal, over rows") << u"Ин 3:16–18"_qs << synodal << 20 << true;
        QTest::newRow("Church Slavonic, within a verse") << u"Ин 3:16"_qs << slavonic << 5 << true;
        QTest::newRow("Church Slavonic, over rows") << u"Ин 3:16–18"_qs << slavonic << 5 << true;
        QTest::newRow("Church Slavonic, a psalm's verse") << u"Пс 22:4"_qs << slavonic << 5 << true;
    }
    void selectionInTwoColumns()
    {
        QFETCH(QString, typed);
        QFETCH(int, column);
        QFETCH(int, inset);
        QFETCH(bool, whole);
        const Reference place = ParseReference(typed).reference;
        int start = 0, end = 0;
        QVERIFY(ReferencePositions(place, start, end));
        const VerseMap &map = VerseMap::forBook(place.book);
        const int first = map.find(place.chapterFrom, place.verseFrom);
        const int last = map.find(place.chapterTo, place.verseTo);
        QVERIFY(first >= 0 && last >= first);
        ExportDialog *dialog = windows->exportDialog.get();
        const auto selected = [&] {
            dialog->present(ExportDialog::Selection);
            [&] { QVERIFY(dialog->selection->isChecked()); }();
            dialog->slavonic->setChecked(false);
            QString error;
            ExportText text = dialog->chosenText(error);
            dialog->slavonic->setChecked(true);
            dialog->close();
            [&] { QCOMPARE(error, QString()); }();
            return text;
        };

        // The same selection in one column, as the single view has always exported it.
        const int from = whole ? map.at(first).start : start + inset;
        const int to = whole ? map.at(last).end : end - inset;
        Form1->OpenPlace(place.book, from, to);
        Form1->r->setSelStart(from);
        Form1->r->setSelLength(to - from);
        const ExportText one = selected();
        if (QTest::currentTestFailed())
            return;
        const ExportText expected = Export::selection(corpus(), place.book, from, to);
        QCOMPARE(one.title, expected.title);
        QCOMPARE(linesOf(one, true), linesOf(expected, true));
        QCOMPARE(one.verseCount(), last - first + 1);

        Form1->N5Click(nullptr);
        QTRY_VERIFY(Form1->r->parallelLayout());
        const auto offColumns = qScopeGuard([] {
            Form1->N5Click(nullptr);
            QTRY_VERIFY(!Form1->r->parallelLayout());
        });
        const ParallelLayout &layout = *Form1->r->parallelLayout();
        layout.finish();
        int shownFrom = 0, shownTo = 0;
        if (column == ParallelLayout::SynodalColumn) {
            shownFrom = layout.toParallel(start + inset);
            shownTo = layout.toParallel(end - inset);
        } else {
            const auto [firstCell, firstEnd] = layout.slavonicCellOf(first);
            const auto [lastCell, lastEnd] = layout.slavonicCellOf(last);
            QVERIFY(firstCell >= 0 && lastEnd > lastCell);
            shownFrom = firstCell + inset;
            shownTo = lastEnd - inset;
        }
        Form1->r->selectShown(shownFrom, shownTo);
        QCOMPARE(layout.columnAt(Form1->r->textCursor().selectionStart()), ParallelLayout::Column(column));
        const ExportText two = selected();
        QCOMPARE(two.title, one.title);
        QCOMPARE(linesOf(two, true), linesOf(one, true));
    }

    void formats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("numbers");
        for (const auto &[name, format] :
             {std::pair{"pdf", Export::Format::Pdf}, std::pair{"html", Export::Format::Html},
              std::pair{"odt", Export::Format::Odt}}) {
            QTest::addRow("%s passage", name) << int(format) << u"passage"_qs << true;
            QTest::addRow("%s passage without numbers", name) << int(format) << u"passage"_qs << false;
            QTest::addRow("%s found verses", name) << int(format) << u"results"_qs << true;
            QTest::addRow("%s notebook marks", name) << int(format) << u"marks"_qs << true;
            QTest::addRow("%s with Church Slavonic", name) << int(format) << u"slavonic"_qs << true;
            QTest::addRow("%s found verses with Church Slavonic", name)
                << int(format) << u"slavonic results"_qs << true;
        }
    }
    void formats()
    {
        QFETCH(int, format);
        QFETCH(QString, source);
        QFETCH(bool, numbers);
        const bool results = source.endsWith(u"results");
        ExportText text;
        if (results) {
            const ConcordanceResult found = findVerses(corpus(), ConcordanceQuery::parse(u"свет"_qs), {});
            QVERIFY(found.verses.size() > 100);
            text = Export::results(corpus(), found, u"свет"_qs);
            QVERIFY(text.parts[0].text.startsWith(u"Найдено: "_qs));
        } else if (source == u"marks") {
            text = Export::marks(corpus(), someMarks(), u"Тетрадь «моя»"_qs);
        } else {
            text = passageOf(u"Быт 1:31–2:3"_qs);
        }
        if (source.startsWith(u"slavonic")) {
            Export::addSlavonic(text);
            QVERIFY(!text.parts.back().parallel.isEmpty());
        }
        const QString suffix = format == int(Export::Format::Pdf)    ? u"pdf"_qs
                               : format == int(Export::Format::Html) ? u"html"_qs
                                                                     : u"odt"_qs;
        const QString path = dir.filePath(
            u"out-%1-%2-%3."_qs.arg(results).arg(numbers).arg(QTest::currentDataTag()).replace(u' ', u'_') + suffix);
        QCOMPARE(Export::write(text, options(numbers), Export::Format(format), path), QString());
        QVERIFY(QFile::exists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        if (format == int(Export::Format::Html)) {
            const QStringList paragraphs = paragraphsOf(bytes, {u"p"_qs, u"h2"_qs});
            expectVersesInOrder(paragraphs, text, numbers);
            QVERIFY(bytes.contains("<h1>" + text.title.toHtmlEscaped().toUtf8() + "</h1>"));
        } else if (format == int(Export::Format::Odt)) {
            QVERIFY(bytes.startsWith("PK"));
            const QString unzip = tool("unzip");
            REQUIRE_TOOL(unzip, "unzip");
            QProcess p;
            p.start(unzip, {u"-p"_qs, path, u"content.xml"_qs});
            QVERIFY(p.waitForFinished(60000));
            const QByteArray xml = p.readAllStandardOutput();
            QVERIFY(!xml.isEmpty());
            expectVersesInOrder(paragraphsOf(xml, {u"text:p"_qs}), text, numbers);
        } else {
            QVERIFY(bytes.startsWith("%PDF"));
            const QString pdftotext = tool("pdftotext");
            REQUIRE_TOOL(pdftotext, "pdftotext (poppler-utils)");
            const QString extracted = squeezed(pdfText(path));
            QVERIFY(extracted.startsWith(squeezed(text.title)));
            qsizetype at = 0;
            for (const QString &line : linesOf(text, numbers)) {
                const QString want = squeezed(line);
                const qsizetype found = extracted.indexOf(want, at);
                QVERIFY2(found >= 0, qPrintable(u"Missing or out of order in the PDF: "_qs + want));
                at = found + want.size();
            }
        }
    }

    // The PDF file's own writer sets the text of the Synodal translation in TrueType faces,
    // the books' own or a reading font, bold and italic in their own faces; text it cannot
    // set exactly (the Church Slavonic marks, a face without TrueType outlines) goes
    // through Qt's PDF engine. Either way pdftotext reads back the words exact and in
    // order, each verse after its number or reference.
    void pdfWriters_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("ownWriter");
        QTest::newRow("the Psalter, the books' face") << u"Times New Roman"_qs << 12.0 << u"Пс"_qs << true;
        QTest::newRow("a passage with a note and a reference") << u"Times New Roman"_qs << 12.0 << u"Мф 5–7"_qs << true;
        QTest::newRow("a reading font") << u"DejaVu Sans"_qs << 15.5 << u"Мф 5–7"_qs << true;
        QTest::newRow("a reading font without TrueType outlines")
            << familyWithoutTrueType() << 12.0 << u"Мф 5–7"_qs << false;
        QTest::newRow("with Church Slavonic") << u"Times New Roman"_qs << 12.0 << u"Ин 3:16–21"_qs << true;
        QTest::newRow("with combining marks") << u"Times New Roman"_qs << 12.0 << u"Мф 5–7 marked"_qs << false;
    }
    void pdfWriters()
    {
        QFETCH(QString, family);
        QFETCH(double, size);
        QFETCH(QString, source);
        QFETCH(bool, ownWriter);
        if (family.isEmpty())
            QSKIP("No face with Cyrillic and without TrueType outlines on this system");
        const bool marked = source.endsWith(u" marked");
        if (marked)
            source.chop(7);
        ExportText text = passageOf(source);
        QVERIFY(text.verseCount() > 0);
        if (source == u"Ин 3:16–21") {
            Export::addSlavonic(text);
            QVERIFY(!text.parts.back().parallel.isEmpty());
        } else if (source == u"Мф 5–7") {
            // A note in italics and a verse with its reference in bold, as found verses have.
            ExportPart note;
            note.kind = ExportPart::Note;
            // A stress mark (a combining acute) is placed by the font's rules alone.
            note.text = marked ? u"Заметка: «блаже\u0301нны» — с ударением на втором слоге."_qs
                               : u"Заметка: «блаженны» — с ударением на втором слоге."_qs;
            text.parts.insert(text.parts.begin() + 3, note);
            text.parts[5].withReference = true;
        }
        ExportOptions o = options();
        o.font = QFont(family);
        o.font.setPointSizeF(size);
        const QString path = dir.filePath(u"writer-%1.pdf"_qs.arg(QTest::currentDataTag()).replace(u' ', u'_'));
        QCOMPARE(Export::write(text, o, Export::Format::Pdf, path), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF-1.4"));
        QCOMPARE(bytes.contains("/Producer (" + PdfTextWriter::producer() + ')'), ownWriter);
        if (ownWriter) {
            // The title and the references bold, the note italic: three faces, each embedded.
            const int faces = int(bytes.count("/Subtype /Type0"));
            QCOMPARE(faces, source == u"Мф 5–7" ? 3 : 2);
            QCOMPARE(int(bytes.count("/FontFile2 ")), faces);
        }

        const QString pdftotext = tool("pdftotext");
        REQUIRE_TOOL(pdftotext, "pdftotext (poppler-utils)");
        const QString extracted = spaced(pdfText(path));
        QVERIFY(extracted.startsWith(spaced(text.title) + u' '));
        qsizetype at = 0;
        for (const QString &line : linesOf(text, true)) {
            const QString want = u' ' + spaced(line) + u' ';
            const qsizetype found = (extracted + u' ').indexOf(want, at);
            QVERIFY2(found >= 0, qPrintable(u"Missing or out of order in the PDF: "_qs + want));
            at = found + want.size() - 1;
        }
    }

    // The writer keeps every page, those without text too, and each run on its page; it
    // refuses what it cannot write exactly: a glyph without a character in the text, the
    // missing glyph, an underline.
    void writerPagesAndRefusals()
    {
        QRawFont raw = QRawFont::fromFont(QFont(u"DejaVu Sans"_qs, 12));
        QVERIFY(raw.isValid());
        raw.setPixelSize(50);
        const QString word = u"Слово"_qs;
        const QList<quint32> glyphs = raw.glyphIndexesForString(word);
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        QPointF pen(300, 400);
        for (const QPointF &advance : advances) {
            positions << pen;
            pen += advance;
        }
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 18),
                               QPageLayout::Millimeter);

        PdfTextWriter unmapped(page, 300);
        QVERIFY(unmapped.addRun(run, {}));
        QCOMPARE(unmapped.finish(), QByteArray());  // no character of the text sets the glyphs

        PdfTextWriter writer(page, 300);
        writer.addText(word);
        writer.newPage();
        QVERIFY(writer.addRun(run, {}));
        writer.newPage();
        QGlyphRun missing = run;
        missing.setGlyphIndexes({glyphs[0], 0});
        missing.setPositions(positions.mid(0, 2));
        QVERIFY(!writer.addRun(missing, {}));
        QGlyphRun underlined = run;
        underlined.setUnderline(true);
        QVERIFY(!writer.addRun(underlined, {}));
        const QByteArray bytes = writer.finish();
        QVERIFY(bytes.startsWith("%PDF-1.4") && bytes.endsWith("%%EOF\n"));
        QCOMPARE(int(bytes.count("/Type /Page ")), 3);

        const QString path = dir.filePath(u"pages.pdf"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QString pdftotext = tool("pdftotext");
        REQUIRE_TOOL(pdftotext, "pdftotext (poppler-utils)");
        QStringList pages;
        for (int i = 1; i <= 3; ++i) {
            QProcess p;
            p.start(pdftotext, {u"-f"_qs, QString::number(i), u"-l"_qs, QString::number(i), u"-enc"_qs, u"UTF-8"_qs,
                                path, u"-"_qs});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            pages << spaced(QString::fromUtf8(p.readAllStandardOutput()));
        }
        QCOMPARE(pages, (QStringList{QString(), word, QString()}));
    }

    // The TrueType subset keeps every glyph at its index: those used drawn as in the face
    // (a composite with its parts), the others empty; tables that are not a sound TrueType
    // font give no subset.
    void fontSubset_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("sound") << QString();
        QTest::newRow("no glyf") << u"no glyf"_qs;
        QTest::newRow("loca cut short") << u"short loca"_qs;
        QTest::newRow("loca going back") << u"loca back"_qs;
        QTest::newRow("loca past glyf") << u"loca past"_qs;
        QTest::newRow("head cut short") << u"short head"_qs;
        QTest::newRow("hmtx cut short") << u"short hmtx"_qs;
    }
    void fontSubset()
    {
        QFETCH(QString, fault);
        const QRawFont face = QRawFont::fromFont(QFont(u"DejaVu Sans"_qs, 12));
        QVERIFY(face.isValid());
        QVERIFY(!face.fontTable("glyf").isEmpty());
        const QString used = u"Блажен муж, ёй"_qs;
        const QList<quint32> glyphs = face.glyphIndexesForString(used);
        const quint32 unused = face.glyphIndexesForString(u"Щ"_qs).value(0);
        QVERIFY(unused != 0 && !glyphs.contains(unused));
        const int count = int(face.fontTable("maxp").mid(4, 2).toHex().toInt(nullptr, 16));
        std::vector<bool> marked(size_t(count), false);
        for (const quint32 g : glyphs)
            marked[g] = true;
        const bool longOffsets = face.fontTable("head").at(51) == 1;
        const auto tables = [&](const char *tag) {
            QByteArray table = face.fontTable(tag);
            const QByteArray name(tag);
            if ((fault == u"no glyf" && name == "glyf") || (fault == u"short loca" && name == "loca"))
                return table.left(table.size() / 2);
            if (fault == u"short head" && name == "head")
                return table.left(40);
            if (fault == u"short hmtx" && name == "hmtx")
                return table.left(8);
            if (name == "loca" && (fault == u"loca back" || fault == u"loca past")) {
                const int at = (longOffsets ? 4 : 2) * int(glyphs[0] + 1);
                table[at] = fault == u"loca back" ? '\0' : '\xff';
                table[at + 1] = fault == u"loca back" ? '\0' : '\xff';
            }
            if (fault == u"no glyf" && name == "glyf")
                return QByteArray();
            return table;
        };
        const QByteArray font = PdfFont::subset(tables, marked);
        if (!fault.isEmpty()) {
            QCOMPARE(font, QByteArray());
            return;
        }
        QVERIFY(font.size() < face.fontTable("glyf").size() / 4);
        const QRawFont subset(font, 40);
        QVERIFY(subset.isValid());
        QRawFont original = face;
        original.setPixelSize(40);
        for (const quint32 g : glyphs) {
            const QPainterPath path = subset.pathForGlyph(g);
            QCOMPARE(path, original.pathForGlyph(g));
            if (used[glyphs.indexOf(g)] != u' ')
                QVERIFY(!path.isEmpty());
        }
        QVERIFY(subset.pathForGlyph(unused).isEmpty());
        QVERIFY(!original.pathForGlyph(unused).isEmpty());
    }

    // The notebook's marks: in the notebook's order, each under its place and kind, its
    // verses whole and exact, a note's lines after them; those not in the text named last.
    void marksWithTheirVersesAndNotes()
    {
        const ExportText text = Export::marks(corpus(), someMarks(), u"Тетрадь «моя»"_qs);
        QCOMPARE(text.title, u"Тетрадь «моя»"_qs);
        QStringList shape;
        for (const ExportPart &part : text.parts) {
            if (part.kind == ExportPart::Verse) {
                int start = 0, end = 0;
                QVERIFY(
                    ReferencePositions({part.book, part.chapter, part.verse, part.chapter, part.verse}, start, end));
                QCOMPARE(part.text, corpus().verseText(part.book, corpus().verseAt(part.book, start)).toString());
                shape << u"%1 %2:%3"_qs.arg(ShortName(part.book)).arg(part.chapter).arg(part.verse);
            } else {
                shape << part.text;
            }
        }
        QCOMPARE(shape, (QStringList{u"Быт 1:1 — жёлтый"_qs, u"Быт 1:1"_qs, u"Пс 22:1 — закладка"_qs, u"Пс 22:1"_qs,
                                     u"Ин 3:16–17 — заметка"_qs, u"Ин 3:16"_qs, u"Ин 3:17"_qs, u"Любовь Божия"_qs,
                                     u"ко всему миру"_qs, u"Ин 3:18 — голубой"_qs, u"Ин 3:18"_qs,
                                     u"Не найдено в тексте: Ин 3:17 (заметка)"_qs}));
    }

    // The window offers the notebook's marks while it has some, and the Church Slavonic
    // text while its column is shown; either chosen, the text carries it.
    void windowOffersMarksAndTheSecondColumn()
    {
        ExportDialog *dialog = windows->exportDialog.get();
        NotebookSession *session = windows->notebook.get();
        QRadioButton *marks = nullptr;
        for (QRadioButton *button : dialog->findChildren<QRadioButton *>())
            if (button->text() == u"Пометки тетради")
                marks = button;
        QVERIFY(marks);
        QVERIFY(session->notebook().marks.isEmpty());
        dialog->present(ExportDialog::Passage);
        QVERIFY(!marks->isEnabled());
        QVERIFY(!dialog->slavonic->isEnabled());
        dialog->close();

        int start = 0, end = 0;
        const Reference john = ParseReference(u"Ин 3:16"_qs).reference;
        QVERIFY(ReferencePositions(john, start, end));
        Form1->OpenPlace(john.book, start, start);
        session->toggleBookmark();
        QCOMPARE(session->notebook().marks.size(), 1);
        dialog->present(ExportDialog::Passage);
        QVERIFY(marks->isEnabled());
        marks->setChecked(true);
        QString error;
        ExportText text = dialog->chosenText(error);
        QCOMPARE(error, QString());
        QCOMPARE(text.title, u"Пометки тетради"_qs);
        QCOMPARE(text.verseCount(), 1);
        QCOMPARE(text.parts[1].verse, 16);
        QVERIFY(text.parts[1].parallel.isEmpty());
        dialog->close();

        // The second column shown: each verse with its Church Slavonic text, unless unticked.
        Form1->N5Click(nullptr);
        QTRY_VERIFY(Form1->r->parallelLayout());
        dialog->present(ExportDialog::Passage);
        QVERIFY(dialog->slavonic->isEnabled());
        QVERIFY(dialog->slavonic->isChecked());
        marks->setChecked(true);
        text = dialog->chosenText(error);
        const SlavonicText &slavonic = SlavonicText::forBook(john.book);
        const QString expected = slavonic.verseText(slavonic.map().find(3, 16)).trimmed().toString();
        QVERIFY(!expected.isEmpty());
        QCOMPARE(text.parts[1].parallel, expected);
        dialog->slavonic->setChecked(false);
        QVERIFY(dialog->chosenText(error).parts[1].parallel.isEmpty());
        dialog->slavonic->setChecked(true);
        dialog->close();
        Form1->N5Click(nullptr);
        QTRY_VERIFY(!Form1->r->parallelLayout());
        session->toggleBookmark();
        QVERIFY(session->notebook().marks.isEmpty());
    }

    // A cancelled export leaves no file, and a file that was there stays as it was.
    void cancelLeavesNoFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("writing");   // stopped once the file is being written, not while the text is built
        QTest::addColumn<bool>("qtEngine");  // in a face that Qt's PDF engine writes
        QTest::newRow("pdf") << int(Export::Format::Pdf) << false << false;
        QTest::newRow("pdf while writing") << int(Export::Format::Pdf) << true << false;
        QTest::newRow("pdf through Qt's engine while writing") << int(Export::Format::Pdf) << true << true;
        QTest::newRow("odt") << int(Export::Format::Odt) << false << false;
        QTest::newRow("html") << int(Export::Format::Html) << false << false;
    }
    void cancelLeavesNoFile()
    {
        QFETCH(int, format);
        QFETCH(bool, writing);
        QFETCH(bool, qtEngine);
        const ExportText psalter = Export::passage(corpus(), Reference{22});
        ExportOptions o = options();
        if (qtEngine) {
            const QString family = familyWithoutTrueType();
            if (family.isEmpty())
                QSKIP("No face with Cyrillic and without TrueType outlines on this system");
            o.font = QFont(family, 12);
        }
        const QString path = dir.filePath(u"cancelled-%1"_qs.arg(QTest::currentDataTag()).replace(u' ', u'_'));
        // Stopped after a few reports (a page is one report; an HTML page is written whole),
        // or at the first page written (building is the first half of the reports).
        const int reports = format == int(Export::Format::Html) ? 1 : 3;
        int calls = 0;
        const auto stop = [&](qint64 done, qint64 total) {
            ++calls;
            return writing ? done * 2 <= total : calls < reports;
        };
        const QString error = Export::write(psalter, o, Export::Format(format), path, stop);
        QCOMPARE(error, Export::cancelledMessage());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(dir.path()).entryList({u"cancelled*"_qs}, QDir::Files | QDir::Hidden), QStringList());
        if (writing)
            QVERIFY(calls > 10);  // the building's reports came first

        // Over an earlier file: it is kept whole.
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        calls = 0;
        QCOMPARE(Export::write(psalter, o, Export::Format(format), path, stop), Export::cancelledMessage());
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        earlier.remove();
    }

    // A place that cannot be written is said so, in Russian, and nothing is left.
    void unwritablePlace()
    {
        const QString path = dir.filePath(u"no/such/folder/x.html"_qs);
        const QString error = Export::write(passageOf(u"Пс 22"_qs), options(), Export::Format::Html, path);
        QVERIFY(error.startsWith(u"Не удалось записать файл «"_qs));
        QVERIFY(!QFile::exists(path));
    }

    // The long export off the window's thread: progress comes while the window's loop
    // runs; "Отмена" stops it with no file left.
    void jobReportsProgressAndCancels()
    {
        ExportText many;
        many.title = u"Много"_qs;
        const ExportText psalter = Export::passage(corpus(), Reference{22});
        for (int i = 0; i < 12; ++i)
            many.parts.insert(many.parts.end(), psalter.parts.begin(), psalter.parts.end());
        QVERIFY(many.verseCount() > 28000);
        const QString path = dir.filePath(u"long.pdf"_qs);
        ExportJob job;
        QList<int> shown;
        QString result = u"-"_qs;
        connect(&job, &ExportJob::progress, this, [&](int permille) {
            shown << permille;
            if (permille >= 200)
                job.cancel();
        });
        connect(&job, &ExportJob::finished, this, [&](const QString &error) { result = error; });
        job.start(many, options(), Export::Format::Pdf, path);
        QTRY_COMPARE_WITH_TIMEOUT(result, Export::cancelledMessage(), 120000);
        QVERIFY(!shown.isEmpty());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(dir.path()).entryList({u"long*"_qs}, QDir::Files | QDir::Hidden), QStringList());
    }

    // The export's window among the program's windows: its passage is read as "Перейти к
    // месту" reads it, and the verses written are the ones that window selects.

    void passageAsGoToPlace_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("range") << u"Быт 1:31–2:3"_qs;
        QTest::newRow("verse") << u"Ин. 3, 16"_qs;
        QTest::newRow("chapters") << u"Мф 5-7"_qs;
        QTest::newRow("pasted") << u"см. Рим 8:28 и далее"_qs;
    }
    void passageAsGoToPlace()
    {
        QFETCH(QString, typed);
        // "Перейти к месту" selects the place…
        TGoToForm *place = windows->placeForm.get();
        place->E->setText(typed);
        place->EReturnPressed(place->E);
        const int book = Form1->ShownBook();
        const QTextCursor selected = Form1->r->textCursor();
        // …and the export's window, given the same text, exports the verses of that place.
        ExportDialog *dialog = windows->exportDialog.get();
        dialog->present(ExportDialog::Passage);
        dialog->passage->setChecked(true);
        dialog->passageEdit->setText(typed);
        QString error;
        const ExportText text = dialog->chosenText(error);
        QCOMPARE(error, QString());
        QVERIFY(text.verseCount() > 0);
        const ExportPart *first = nullptr, *last = nullptr;
        for (const ExportPart &part : text.parts) {
            if (part.kind != ExportPart::Verse)
                continue;
            if (!first)
                first = &part;
            last = &part;
        }
        const ConcordanceCorpus &c = BibleCorpus::instance();
        QCOMPARE(first->book, book);
        if (selected.hasSelection()) {
            const ConcordanceVerse at = c.verse(book, c.verseAt(book, selected.selectionStart()));
            QCOMPARE(first->chapter, at.chapter);
            QCOMPARE(first->verse, at.verse);
            const ConcordanceVerse end = c.verse(book, c.verseAt(book, selected.selectionEnd() - 1));
            QCOMPARE(last->chapter, end.chapter);
            QCOMPARE(last->verse, end.verse);
        }
        dialog->close();
    }

    // The printer: the document is made off the window's thread and handed to the preview,
    // with the title and the verses in order.
    void printerGetsTheDocument()
    {
        ExportDialog *dialog = windows->exportDialog.get();
        QString printed;
        dialog->printDocument = [&](QWidget *, QTextDocument *document) { printed = document->toPlainText(); };
        dialog->present(ExportDialog::Passage);
        dialog->passage->setChecked(true);
        dialog->passageEdit->setText(u"Пс 22"_qs);
        dialog->where->setCurrentIndex(ExportDialog::Printer);
        QCOMPARE(dialog->goButton->text(), u"Печать…"_qs);
        dialog->run();
        QTRY_VERIFY(!printed.isEmpty());
        const ExportText text = Export::passage(BibleCorpus::instance(), ParseReference(u"Пс 22"_qs).reference);
        QVERIFY(printed.startsWith(u"Пс 22\n"_qs));
        qsizetype at = 0;
        for (const ExportPart &part : text.parts) {
            // The plain text has the no-break space after a number as a blank.
            const QString line = QString::number(part.verse) + u' ' + part.text;
            at = printed.indexOf(line, at);
            QVERIFY2(at > 0, qPrintable(line));
        }
        dialog->close();
    }

    // Text with combining marks (an accent, a Church Slavonic titlo) keeps the font's full
    // shaping in the document, which alone places the marks; the rest is laid out without
    // it. The text is the same either way.
    void marksKeepTheFontsShaping()
    {
        ExportText text;
        text.title = u"Проба"_qs;
        text.parts.push_back({ExportPart::Verse, u"В начале было Слово"_qs, 43, 1, 1});
        text.parts.push_back({ExportPart::Verse, u"и\u0301 Бг\u0483ъ бѣ\u0300 сло\u0301во"_qs, 43, 1, 1});
        text.parts.push_back({ExportPart::Heading, u"Гла\u0301ва а\u0483"_qs, 43, 2, 0});
        const std::unique_ptr<QTextDocument> doc = Export::document(text, options());
        QVERIFY(doc);
        const auto shapedIn = [&](const QString &wanted) -> int {
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    if (it.fragment().text().contains(wanted))
                        return !(it.fragment().charFormat().font().styleStrategy() & QFont::PreferNoShaping);
                }
            }
            return -1;
        };
        QCOMPARE(shapedIn(u"Слово"_qs), 0);
        QCOMPARE(shapedIn(u"Бг\u0483ъ"_qs), 1);
        QCOMPARE(shapedIn(u"Гла\u0301ва"_qs), 1);
        QVERIFY(doc->toPlainText().contains(u"1 и\u0301 Бг\u0483ъ бѣ\u0300 сло\u0301во"_qs));
    }

    // A passage that names no place is answered in the window; nothing is written.
    void badPassageAnswered()
    {
        ExportDialog *dialog = windows->exportDialog.get();
        bool asked = false;
        dialog->chooseFile = [&](QWidget *, const QString &, const QString &) {
            asked = true;
            return dir.filePath(u"never.html"_qs);
        };
        dialog->present(ExportDialog::Passage);
        dialog->passage->setChecked(true);
        dialog->passageEdit->setText(u"Ин 22:1"_qs);
        dialog->where->setCurrentIndex(ExportDialog::Html);
        dialog->run();
        QVERIFY(!asked);
        QCOMPARE(dialog->message->text(), ParseReference(u"Ин 22:1"_qs).error);
        QVERIFY(!QFile::exists(dir.filePath(u"never.html"_qs)));
        dialog->close();
    }

    // Ctrl+P in the concordance's window offers its verses; written where the reader
    // said, with the summary and the counts per book.
    void resultsFromTheConcordance()
    {
        ConcordanceWindow *concordance = windows->concordance.get();
        concordance->present();
        concordance->query->setText(u"Господь"_qs);
        concordance->search();
        QVERIFY(concordance->model->result().verses.size() > 1000);
        QTRY_COMPARE(QApplication::activeWindow(), concordance);
        ExportDialog *dialog = windows->exportDialog.get();
        const QString path = dir.filePath(u"found.html"_qs);
        dialog->chooseFile = [&](QWidget *, const QString &suggested, const QString &) {
            [&] { QVERIFY(suggested.endsWith(u".html"_qs)); }();
            return path;
        };
        QTest::keyClick(concordance->query, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->results->isChecked());
        dialog->where->setCurrentIndex(ExportDialog::Html);
        QString finished = u"-"_qs;
        connect(dialog, &ExportDialog::done, this, [&](const QString &error) { finished = error; });
        QTest::mouseClick(dialog->goButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished, QString(), 60000);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList paragraphs = paragraphsOf(file.readAll(), {u"p"_qs});
        QCOMPARE(paragraphs.value(0), concordance->summary->text().section(u" ("_qs, 0, 0));
        QVERIFY(paragraphs.value(1).startsWith(u"Быт — "_qs));
        QCOMPARE(paragraphs.size(), 2 + int(concordance->model->result().verses.size()));
        dialog->close();
        concordance->close();
    }
};

QTEST_MAIN(TestExport)

#include "tst_export.moc"
