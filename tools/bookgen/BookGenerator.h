// BookGenerator: turns the plain text of the books into the 77 RTF book documents.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <vector>

// A failure of the generator; the message names the file (and line) at fault.
class BookGenError : public std::runtime_error
{
public:
    explicit BookGenError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

struct BookDocument
{
    QString name;         // the upper-cased book code, the document's resource name
    QByteArray document;  // the RTF document
};

class BookGenerator
{
public:
    // Reads the source files that the table of the books names in sourceDir and returns the
    // documents in catalogue order. The build has checked the files against their SHA-256
    // sums just before (cmake/check-scripture.cmake). Throws BookGenError.
    static std::vector<BookDocument> generateAll(const QString &sourceDir);

    // generateAll, then writes each document to outDir/<name>. Throws BookGenError.
    static void writeAll(const QString &sourceDir, const QString &outDir);
};
