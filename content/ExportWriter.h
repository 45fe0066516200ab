// ExportWriter: an ExportText as a paged document and as files (PDF, HTML, ODT), each
// written atomically where the reader said, or not at all; and ExportJob, which does the
// long part off the window's thread with progress and a cancel.
#pragma once

#include "ExportText.h"

#include <QFont>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QTextDocument;
class QThread;

struct ExportOptions
{
    bool verseNumbers = true;  // raised numbers before verses
    bool title = true;         // the reference (or query) as the title
    QFont font;                // the text's face and size; headings and numbers in proportion
};

namespace Export {

enum class Format { Document, Pdf, Html, Odt };

// The place of a verse in the short form, "Ин 3:16".
QString verseReference(const ExportPart &part);

// What a long export reports: parts done of all; returning false cancels it.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The text as a document (undo off), or null when cancelled.
std::unique_ptr<QTextDocument> document(const ExportText &text, const ExportOptions &options,
                                        const Progress &progress = {});

// Writes the text to `path` in `format` through a temporary file that replaces `path`
// only once all is written. Returns an empty string, or the Russian message of what went
// wrong; a cancel leaves no file behind and returns "Отменено".
QString write(const ExportText &text, const ExportOptions &options, Format format, const QString &path,
              const Progress &progress = {});
// The message of a cancelled export.
QString cancelledMessage();

// The text as an HTML page (UTF-8, well-formed).
QByteArray html(const ExportText &text, const ExportOptions &options);

}  // namespace Export

// One export at a time, off the window's thread: made, laid out and written there, with
// its progress reported to the thread that started it.
class ExportJob : public QObject
{
    Q_OBJECT
public:
    explicit ExportJob(QObject *parent = nullptr);
    ~ExportJob() override;  // cancels a running export and waits for it

    // Starts writing `text`; Format::Document makes the document alone, for printing,
    // handed over by takeDocument() once finished.
    void start(ExportText text, ExportOptions options, Export::Format format, QString path);
    void cancel();
    bool isRunning() const;
    std::unique_ptr<QTextDocument> takeDocument();

signals:
    void progress(int permille);
    // An empty message: done.
    void finished(const QString &error);

private:
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<QTextDocument> m_document;
};
