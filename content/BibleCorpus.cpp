// The program's books as the concordance's corpus.
#include "BibleCorpus.h"

#include "BookTexts.h"
#include "Catalogue.h"
#include "TextFold.h"
#include "VerseMap.h"

#include <QResource>
#include <QtEndian>

#include <algorithm>

namespace {
// The stored folded text of a book: "TFT1", the number of marks, the marks, the bytes.
bool storedFolded(const QString &code, FoldedBook &folded)
{
    const QResource stored(QStringLiteral(":/foldedtexts/") + code.toUpper());
    if (!stored.isValid() || stored.compressionAlgorithm() != QResource::NoCompression || stored.size() < 8)
        return false;
    const auto *data = reinterpret_cast<const char *>(stored.data());
    if (QByteArrayView(data, 4) != "TFT1")
        return false;
    const quint32 marks = qFromLittleEndian<quint32>(data + 4);
    if (quint64(stored.size()) < 8 + quint64(marks) * 4)
        return false;
    folded.marks.resize(marks);
    for (quint32 i = 0; i < marks; ++i)
        folded.marks[i] = int(qFromLittleEndian<quint32>(data + 8 + 4 * i));
    folded.bytes = QByteArrayView(data + 8 + 4 * marks, stored.size() - 8 - 4 * qint64(marks));
    return true;
}

}  // namespace

const BibleCorpus &BibleCorpus::instance()
{
    static const BibleCorpus corpus;
    return corpus;
}

int BibleCorpus::bookCount() const
{
    return BookCount;
}

const BibleCorpus::Book &BibleCorpus::book(int n) const
{
    Q_ASSERT(n >= 1 && n <= BookCount);
    std::optional<Book> &slot = m_books[std::size_t(n - 1)];
    if (!slot) {
        Book b;
        const QString &plain = BookTexts::text(n);
        if (!storedFolded(QString::fromLatin1(BookCodes[n - 1]), b.folded)) {
            TextFold::Folded made = TextFold::fold(plain);
            b.foldedHere = std::move(made.bytes);
            b.folded.marks = std::move(made.marks);
            b.folded.bytes = b.foldedHere;
        }
        slot = std::move(b);
    }
    return *slot;
}

QStringView BibleCorpus::text(int n) const
{
    return BookTexts::text(n);
}

const FoldedBook &BibleCorpus::folded(int n) const
{
    return book(n).folded;
}

int BibleCorpus::verseCount(int n) const
{
    return VerseMap::forBook(n).size();
}

ConcordanceVerse BibleCorpus::verse(int n, int index) const
{
    const VerseSpan &v = VerseMap::forBook(n).at(index);
    return {v.chapter, v.verse, v.start, v.end};
}

int BibleCorpus::verseAt(int n, int position) const
{
    // Words in what opens a chapter (a psalm's title) or stands before the first one (a
    // prologue) belong to no verse's text: only a position inside a verse's span counts.
    const VerseMap &map = VerseMap::forBook(n);
    const int i = map.indexAt(position);
    if (i < 0 || position < map.at(i).start || position >= map.at(i).end)
        return -1;
    return i;
}

const WordForms &BibleCorpus::forms() const
{
    return WordForms::bible();
}

void BibleCorpus::prepare(int firstBook, int lastBook) const
{
    // The plain texts, the verse maps and the folded texts are each read once and kept;
    // after this the search only reads them.
    for (int n = std::max(1, firstBook); n <= std::min(lastBook, BookCount); ++n) {
        BookTexts::text(n);
        VerseMap::forBook(n);
        book(n);
    }
    WordForms::bible();
}
