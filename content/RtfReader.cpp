// Placeholder until the reader is written.
#include "RtfReader.h"

#include "Errors.h"

std::unique_ptr<QTextDocument> RtfReader::read(QByteArrayView rtf)
{
    if (!rtf.startsWith("{\\rtf"))
        throw StreamLoadError();
    auto doc = std::make_unique<QTextDocument>();
    doc->setPlainText(QString::fromLatin1(rtf));
    return doc;
}
