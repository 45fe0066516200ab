// Building the export's document and writing it as PDF, HTML and ODT.
#include "ExportWriter.h"

#include "PdfTextWriter.h"
#include "TextShaping.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFragment>
#include <QTextFrame>
#include <QThread>

namespace {
// Headings and numbers keep the books' own proportions to their text (12 pt): the title
// as a book's heading (24 pt), a chapter's heading a little larger than the text.
constexpr double TitleScale = 1.6;
constexpr double HeadingScale = 1.25;

QString failed(const QString &path, const QString &why)
{
    return QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, why);
}

// Progress over a few phases: building is the first half, writing the rest.
struct Phases
{
    const Export::Progress &report;
    bool call(qint64 done, qint64 total) const { return !report || report(done, total); }
};

// The character formats of an export's text in one font: its plain text, title, headings,
// notes, raised verse numbers and references. `shaping` false asks for no shaping beyond the
// font's kerning, for text that needs none (Qt still shapes the scripts that require it).
struct CharFormats
{
    QTextCharFormat plain, title, heading, note, number, reference;

    CharFormats(QFont font, double size, bool shaping)
    {
        if (!shaping)
            font = TextShaping::withoutShaping(font);
        plain.setFont(font);
        title = plain;
        title.setFontPointSize(size * TitleScale);
        title.setFontWeight(QFont::Bold);
        heading = plain;
        heading.setFontPointSize(size * HeadingScale);
        heading.setFontWeight(QFont::Bold);
        note = plain;
        note.setFontItalic(true);
        number = plain;
        number.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        reference = plain;
        reference.setFontWeight(QFont::Bold);
    }
};

const CharFormats &formatsFor(const QString &text, const CharFormats &shaped, const CharFormats &direct)
{
    return TextShaping::needsShaping(text) ? shaped : direct;
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Calls `visit` for each line of each of `pages` pages in turn, with the point that puts
// the line on its page, and `pageDone` after each page; stops where either returns false.
// A line belongs to the page its top is on (the layout's own drawing also draws the line
// above its clip, which would put it twice into the file's text).
template <class Visit, class PageDone>
bool forEachLine(QTextDocument &doc, qreal pageHeight, int pages, Visit visit, PageDone pageDone)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    QTextBlock block = doc.begin();
    for (int i = 0; i < pages; ++i) {
        const qreal top = i * pageHeight, bottom = top + pageHeight;
        for (QTextBlock b = block; b.isValid(); b = b.next()) {
            const QRectF box = layout->blockBoundingRect(b);
            if (box.top() >= bottom)
                break;
            const QTextLayout *lines = b.layout();
            bool after = false;  // lines of the block beyond this page
            for (int l = 0; l < lines->lineCount(); ++l) {
                const QTextLine line = lines->lineAt(l);
                const qreal y = box.top() + line.y();
                if (y >= top && y < bottom) {
                    if (!visit(b, line, box.topLeft() - QPointF(0, top)))
                        return false;
                } else if (y >= bottom) {
                    after = true;
                }
            }
            if (!after)
                block = b.next();
        }
        if (!pageDone(i))
            return false;
    }
    return true;
}

enum class OwnPdf { Written, Cancelled, Failed, CannotWrite };

// The laid-out document's pages through PdfTextWriter, into `file`: it takes text set
// without shaping rules only (shaped glyphs, such as Church Slavonic marks, are Qt's to
// map back to their characters).
template <class PageDone>
OwnPdf writeOwnPdf(QTextDocument &doc, const QPdfWriter &pdf, int pages, PageDone pageDone, QSaveFile &file)
{
    PdfTextWriter writer(pdf.pageLayout(), pdf.resolution());
    writer.setTitle(pdf.title());
    writer.setCreator(pdf.creator());
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        if (TextShaping::needsShaping(text))
            return OwnPdf::CannotWrite;
        writer.addText(text);
    }
    bool exact = true;
    const bool whole = forEachLine(
        doc, pdf.height(), pages,
        [&](const QTextBlock &block, const QTextLine &line, QPointF at) {
            // The line's runs fragment by fragment: a raised verse number is drawn above
            // the baseline its glyph run gives, as Qt draws it, by half the height of its
            // font (its ascent and descent).
            const int lineStart = line.textStart(), lineEnd = lineStart + line.textLength();
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int start = fragment.position() - block.position();
                const int from = std::max(start, lineStart), to = std::min(start + fragment.length(), lineEnd);
                if (from >= to)
                    continue;
                const QTextCharFormat format = fragment.charFormat();
                const QTextCharFormat::VerticalAlignment align = format.verticalAlignment();
                if ((align != QTextCharFormat::AlignNormal && align != QTextCharFormat::AlignSuperScript)
                    || format.hasProperty(QTextFormat::ForegroundBrush)
                    || format.hasProperty(QTextFormat::BackgroundBrush) || format.isAnchor())
                    return exact = false;
                for (const QGlyphRun &run : line.glyphRuns(from, to - from)) {
                    QPointF runAt = at;
                    if (align == QTextCharFormat::AlignSuperScript) {
                        const QRawFont raw = run.rawFont();
                        runAt.ry() -= (raw.ascent() + raw.descent()) / 2;
                    }
                    if (!writer.addRun(run, runAt))
                        return exact = false;
                }
            }
            return true;
        },
        [&](int i) {
            if (i + 1 < pages)
                writer.newPage();
            return pageDone(i);
        });
    if (!exact)
        return OwnPdf::CannotWrite;
    if (!whole)
        return OwnPdf::Cancelled;
    const QByteArray bytes = writer.finish();
    if (bytes.isEmpty())
        return OwnPdf::CannotWrite;
    return file.write(bytes) == bytes.size() ? OwnPdf::Written : OwnPdf::Failed;
}
}  // namespace

namespace Export {

QString cancelledMessage()
{
    return QStringLiteral("Отменено");
}

QString verseReference(const ExportPart &part)
{
    return FormatReference(Reference{part.book, part.chapter, part.verse, part.chapter, part.verse});
}

std::unique_ptr<QTextDocument> document(const ExportText &text, const ExportOptions &options, const Progress &progress)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(options.font);
    doc->setMetaInformation(QTextDocument::DocumentTitle, text.title);
    const double size = options.font.pointSizeF() > 0 ? options.font.pointSizeF() : 12;

    // Two sets of the text's formats: the shaped one for text with combining marks, the
    // other for the rest, whose glyphs are the characters' own with the font's kerning,
    // which costs a book's export a fraction of what full shaping does.
    const CharFormats shaped(options.font, size, true);
    const CharFormats direct(options.font, size, false);
    QTextBlockFormat paragraph;
    paragraph.setBottomMargin(size * 0.3);
    // The Church Slavonic text under its verse, set in a little.
    QTextBlockFormat parallelBlock = paragraph;
    parallelBlock.setLeftMargin(size * 3);
    QTextBlockFormat headingBlock;
    headingBlock.setTopMargin(size * 0.8);
    headingBlock.setBottomMargin(size * 0.4);
    headingBlock.setPageBreakPolicy(QTextFormat::PageBreak_Auto);

    QTextCursor cursor(doc.get());
    cursor.beginEditBlock();
    bool first = true;
    const auto block = [&](const QTextBlockFormat &format, const QTextCharFormat &chars) {
        if (first) {
            cursor.setBlockFormat(format);
            cursor.setBlockCharFormat(chars);
            first = false;
        } else {
            cursor.insertBlock(format, chars);
        }
    };
    if (options.title && !text.title.isEmpty()) {
        const QTextCharFormat &title = formatsFor(text.title, shaped, direct).title;
        block(headingBlock, title);
        cursor.insertText(text.title, title);
    }
    const qint64 total = qint64(text.parts.size());
    qint64 done = 0;
    for (const ExportPart &part : text.parts) {
        const CharFormats &f = formatsFor(part.text, shaped, direct);
        switch (part.kind) {
        case ExportPart::Note:
            block(paragraph, f.note);
            cursor.insertText(part.text, f.note);
            break;
        case ExportPart::Heading:
            block(headingBlock, f.heading);
            cursor.insertText(part.text, f.heading);
            break;
        case ExportPart::Verse:
            block(paragraph, f.plain);
            // The blank after the number or reference goes in with the text, in one insert.
            if (part.withReference) {
                cursor.insertText(verseReference(part), f.reference);
                cursor.insertText(u' ' + part.text, f.plain);
            } else if (options.verseNumbers) {
                cursor.insertText(QString::number(part.verse), f.number);
                cursor.insertText(u'\u00a0' + part.text, f.plain);
            } else {
                cursor.insertText(part.text, f.plain);
            }
            if (!part.parallel.isEmpty()) {
                // The Church Slavonic text has its titlos and stress marks: it takes its own set.
                const CharFormats &pf = formatsFor(part.parallel, shaped, direct);
                block(parallelBlock, pf.plain);
                cursor.insertText(part.parallel, pf.plain);
            }
            break;
        }
        // A check now and then: often enough for a quick cancel, seldom enough to cost nothing.
        if ((++done & 255) == 0 && progress && !progress(done, total)) {
            cursor.endEditBlock();
            return nullptr;
        }
    }
    cursor.endEditBlock();
    return doc;
}

QByteArray html(const ExportText &text, const ExportOptions &options)
{
    QString out;
    out.reserve(int(text.parts.size()) * 200 + 1024);
    const QString family = options.font.family();
    const double size = options.font.pointSizeF() > 0 ? options.font.pointSizeF() : 12;
    out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>");
    out += escaped(text.title);
    out += QStringLiteral("</title>\n<style>body { font-family: \"%1\", serif; font-size: %2pt; } "
                          "h1 { font-size: %3pt; } h2 { font-size: %4pt; } .note { font-style: italic; } "
                          ".slavonic { margin-left: 2em; }</style>\n"
                          "</head>\n<body>\n")
               .arg(escaped(family).replace(u'"', u'\''))
               .arg(size)
               .arg(size * TitleScale)
               .arg(size * HeadingScale);
    if (options.title && !text.title.isEmpty())
        out += QStringLiteral("<h1>%1</h1>\n").arg(escaped(text.title));
    for (const ExportPart &part : text.parts) {
        switch (part.kind) {
        case ExportPart::Note:
            out += QStringLiteral("<p class=\"note\">%1</p>\n").arg(escaped(part.text));
            break;
        case ExportPart::Heading:
            out += QStringLiteral("<h2>%1</h2>\n").arg(escaped(part.text));
            break;
        case ExportPart::Verse:
            out +=
                QStringLiteral("<p class=\"verse\" id=\"v%1-%2-%3\">").arg(part.book).arg(part.chapter).arg(part.verse);
            if (part.withReference)
                out += QStringLiteral("<b>%1</b> ").arg(escaped(verseReference(part)));
            else if (options.verseNumbers)
                out += QStringLiteral("<sup>%1</sup>&#160;").arg(part.verse);
            out += escaped(part.text);
            out += QStringLiteral("</p>\n");
            if (!part.parallel.isEmpty())
                out += QStringLiteral("<p class=\"slavonic\" lang=\"cu\">%1</p>\n").arg(escaped(part.parallel));
            break;
        }
    }
    out += QStringLiteral("</body>\n</html>\n");
    return out.toUtf8();
}

QString write(const ExportText &text, const ExportOptions &options, Format format, const QString &path,
              const Progress &progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file.errorString());
    // Building counts as the first half of the work, writing as the second.
    const auto half = [&](qint64 offset) -> Progress {
        if (!progress)
            return {};
        return [&progress, offset](qint64 done, qint64 total) {
            return progress(offset * total + done, 2 * std::max<qint64>(total, 1));
        };
    };
    const auto cancelled = [&] {
        file.cancelWriting();
        return cancelledMessage();
    };

    if (format == Format::Html) {
        const QByteArray page = html(text, options);
        if (progress && !progress(1, 2))
            return cancelled();
        if (file.write(page) != page.size())
            return failed(path, file.errorString());
    } else {
        std::unique_ptr<QTextDocument> doc = document(text, options, half(0));
        if (!doc)
            return cancelled();
        if (format == Format::Odt) {
            // The zip writer closes its device when done, which a save file must not be
            // before its commit: it writes into memory first.
            QBuffer zip;
            zip.open(QIODevice::WriteOnly);
            QTextDocumentWriter writer(&zip, "odf");
            if (!writer.write(doc.get()))
                return failed(path, QStringLiteral("ODT не записан"));
            if (progress && !progress(3, 4))
                return cancelled();
            if (file.write(zip.data()) != zip.data().size())
                return failed(path, file.errorString());
        } else {
            QPdfWriter pdf(&file);
            pdf.setTitle(text.title);
            pdf.setCreator(QStringLiteral("Тарвель"));
            pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 18),
                                          QPageLayout::Millimeter));
            pdf.setResolution(300);
            // Laid out for the page itself, in the writer's pixels.
            doc->documentLayout()->setPaintDevice(&pdf);
            const QSizeF page(pdf.width(), pdf.height());
            QTextFrameFormat frame = doc->rootFrame()->frameFormat();
            frame.setMargin(pdf.resolution() / 25.4 * 2);  // 2 mm inside the page's margins
            doc->rootFrame()->setFrameFormat(frame);
            // Each block keeps its shaped glyphs after its layout: drawing its lines then
            // shapes nothing again (a layout drops them by default, which costs the export
            // the book's whole shaping twice).
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
                b.layout()->setCacheEnabled(true);
            doc->setPageSize(page);
            const int pages = doc->pageCount();
            const auto pageDone = [&](int i) {
                return !progress || progress(qint64(pages) + i + 1, 2 * qint64(pages));
            };

            // The text written by our own writer where it can write it exactly, else
            // drawn through Qt's PDF engine.
            switch (writeOwnPdf(*doc, pdf, pages, pageDone, file)) {
            case OwnPdf::Written:
                break;
            case OwnPdf::Cancelled:
                return cancelled();
            case OwnPdf::Failed:
                return failed(path, file.errorString());
            case OwnPdf::CannotWrite: {
                QPainter painter(&pdf);
                painter.setPen(Qt::black);
                const bool whole = forEachLine(
                    *doc, page.height(), pages,
                    [&](const QTextBlock &, const QTextLine &line, QPointF at) {
                        line.draw(&painter, at);
                        return true;
                    },
                    [&](int i) {
                        if (i + 1 < pages)
                            pdf.newPage();
                        return pageDone(i);
                    });
                if (!whole) {
                    painter.end();
                    return cancelled();
                }
                if (!painter.end())
                    return failed(path, QStringLiteral("PDF не записан"));
                break;
            }
            }
        }
    }
    if (progress && !progress(1, 1))
        return cancelled();
    if (!file.commit())
        return failed(path, file.errorString());
    return {};
}

}  // namespace Export

ExportJob::ExportJob(QObject *parent) : QObject(parent) {}

ExportJob::~ExportJob()
{
    cancel();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool ExportJob::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

void ExportJob::cancel()
{
    m_cancel = true;
}

std::unique_ptr<QTextDocument> ExportJob::takeDocument()
{
    return std::move(m_document);
}

void ExportJob::start(ExportText text, ExportOptions options, Export::Format format, QString path)
{
    if (isRunning())
        return;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_cancel = false;
    m_document.reset();
    QThread *home = thread();
    m_thread = QThread::create([this, home, text = std::move(text), options, format, path] {
        int shown = -1;
        const Export::Progress progress = [this, &shown](qint64 done, qint64 total) {
            const int permille = total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 0;
            if (permille != shown) {
                shown = permille;
                QMetaObject::invokeMethod(
                    this, [this, permille] { emit this->progress(permille); }, Qt::QueuedConnection);
            }
            return !m_cancel.load();
        };
        QString error;
        if (format == Export::Format::Document) {
            std::unique_ptr<QTextDocument> doc = Export::document(text, options, progress);
            if (doc && !m_cancel) {
                doc->moveToThread(home);
                QMetaObject::invokeMethod(
                    this, [this, made = doc.release()] { m_document.reset(made); }, Qt::QueuedConnection);
            } else {
                error = Export::cancelledMessage();
            }
        } else {
            error = Export::write(text, options, format, path, progress);
        }
        QMetaObject::invokeMethod(
            this, [this, error] { emit finished(error); }, Qt::QueuedConnection);
    });
    m_thread->start();
}
