// RtfReader: builds a formatted text document from the bytes of an RTF document.
#pragma once

#include <QByteArrayView>
#include <QTextDocument>
#include <QTextFormat>

#include <memory>

class RtfReader
{
public:
    // Reads a whole RTF document into a new QTextDocument that no view displays yet.
    // Throws StreamLoadError when the bytes are not a readable RTF document.
    static std::unique_ptr<QTextDocument> read(QByteArrayView rtf);

    // Block property (bool) set on paragraphs marked \keepn: keep with the next paragraph.
    // QTextBlockFormat has no such property of its own; a paginating consumer can honour it.
    static constexpr int KeepWithNextProperty = QTextFormat::UserProperty + 1;

    // Limits past which a stream counts as unreadable.
    static constexpr int MaxGroupDepth = 512;
    static constexpr int MaxParameterDigits = 10;
};
