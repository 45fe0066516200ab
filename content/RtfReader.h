// RtfReader: builds a formatted text document from the bytes of an RTF document.
#pragma once

#include <QByteArrayView>
#include <QTextDocument>

#include <memory>

class RtfReader
{
public:
    // Reads a whole RTF document into a new QTextDocument that no view displays yet.
    // Throws StreamLoadError when the bytes are not a readable RTF document.
    static std::unique_ptr<QTextDocument> read(QByteArrayView rtf);
};
