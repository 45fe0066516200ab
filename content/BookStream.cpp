// Book documents live in the program's resources under /books, named by the upper-cased
// code and stored uncompressed, so a stream can present them without copying.
#include "BookStream.h"

#include "Errors.h"

#include <QResource>

namespace {
bool isCodeCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
} // namespace

QByteArrayView BookStream::find(const QString &code)
{
    // Only letters and digits can name a document: anything else could walk the
    // resource tree, so it finds nothing.
    if (code.isEmpty() || !std::all_of(code.begin(), code.end(), isCodeCharacter))
        return {};
    const QResource resource(QStringLiteral(":/books/") + code.toUpper());
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return QByteArrayView(reinterpret_cast<const char *>(resource.data()), resource.size());
}

BookStream::BookStream(const QString &code) : m_bytes(find(code))
{
    if (m_bytes.isEmpty())
        throw ResourceNotFound(code);
    setData(QByteArray::fromRawData(m_bytes.data(), m_bytes.size()));
    open(QIODevice::ReadOnly);
}
