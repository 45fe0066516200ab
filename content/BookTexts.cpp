// The books' plain texts, stored by the build in the program's resources under
// /booktexts (UTF-16, uncompressed, named like the documents) and wrapped without a copy.
#include "BookTexts.h"

#include "BookStream.h"
#include "Catalogue.h"
#include "RtfReader.h"

#include <QResource>
#include <QTextDocument>

#include <array>
#include <optional>

namespace {
std::array<std::optional<QString>, BookCount> &kept()
{
    static std::array<std::optional<QString>, BookCount> texts;
    return texts;
}

// The stored text of a book, or a null string when the build stored none usable.
QString storedText(const QString &code)
{
    const QResource stored(QStringLiteral(":/booktexts/") + code.toUpper());
    if (!stored.isValid() || stored.compressionAlgorithm() != QResource::NoCompression || stored.size() % 2 != 0
        || reinterpret_cast<quintptr>(stored.data()) % alignof(char16_t) != 0)
        return {};
    return QString::fromRawData(reinterpret_cast<const QChar *>(stored.data()), qsizetype(stored.size() / 2));
}
} // namespace

const QString &BookTexts::text(int book)
{
    Q_ASSERT(book >= 1 && book <= BookCount);
    std::optional<QString> &slot = kept()[std::size_t(book - 1)];
    if (!slot) {
        const QString code = QString::fromLatin1(BookCodes[book - 1]);
        QString text = storedText(code);
        if (text.isNull()) {
            // The same stored bytes and the same reader as a load into the view, so the
            // same characters at the same positions; the view only adds layout.
            const BookStream stream(code);
            text = RtfReader::read(stream.bytes())->toRawText();
        }
        slot = std::move(text);
    }
    return *slot;
}

void BookTexts::clear()
{
    for (std::optional<QString> &slot : kept())
        slot.reset();
}
