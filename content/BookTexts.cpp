// The books' plain texts, kept for the run: about 8 MB for all 77, against a reader pass
// of some milliseconds per book that every whole-Bible search would otherwise repeat.
#include "BookTexts.h"

#include "BookStream.h"
#include "Catalogue.h"
#include "RtfReader.h"

#include <QTextDocument>

#include <array>
#include <optional>

namespace {
std::array<std::optional<QString>, BookCount> &kept()
{
    static std::array<std::optional<QString>, BookCount> texts;
    return texts;
}
} // namespace

const QString &BookTexts::text(int book)
{
    Q_ASSERT(book >= 1 && book <= BookCount);
    std::optional<QString> &slot = kept()[std::size_t(book - 1)];
    if (!slot) {
        // The same stored bytes and the same reader as a load into the view, so the same
        // characters at the same positions; the view only adds layout.
        const BookStream stream(QString::fromLatin1(BookCodes[book - 1]));
        slot = RtfReader::read(stream.bytes())->toRawText();
    }
    return *slot;
}

void BookTexts::clear()
{
    for (std::optional<QString> &slot : kept())
        slot.reset();
}
