// BookStream: a read-only stream over one stored book document, read in place.
#pragma once

#include <QBuffer>
#include <QByteArrayView>
#include <QString>

class BookStream : public QBuffer
{
    Q_OBJECT
public:
    // Opens the document stored for the book code, found without regard to case.
    // Throws ResourceNotFound ("Resource <code> not found") when there is none.
    explicit BookStream(const QString &code);

    // The document's bytes in the program image; valid for the whole run.
    QByteArrayView bytes() const { return m_bytes; }

    // The stored document for a code, or an empty view when there is none.
    static QByteArrayView find(const QString &code);

private:
    QByteArrayView m_bytes;
};
