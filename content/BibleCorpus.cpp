// The program's books as the concordance's corpus.
#include "BibleCorpus.h"

#include "BookTexts.h"
#include "Catalogue.h"
#include "TextFold.h"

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

// The verses of a plain text: a verse begins with its number at the start of a line or
// after a blank, followed by a blank; a number alone on its line is a chapter's.
std::vector<ConcordanceVerse> splitVerses(QStringView text)
{
    std::vector<ConcordanceVerse> verses;
    int chapter = 0;
    const auto lineBreak = [](QChar c) { return c == QChar(0x2028) || c == QChar(0x2029) || c == u'\n'; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isDigit() || (i > 0 && !text[i - 1].isSpace() && !lineBreak(text[i - 1])))
            continue;
        qsizetype e = i;
        int number = 0;
        while (e < text.size() && text[e].isDigit() && number < 100000)
            number = number * 10 + text[e++].digitValue();
        if (e == text.size() || text[e].isDigit()) {
            i = e;
            continue;
        }
        if (lineBreak(text[e])) {
            chapter = number;
        } else if (text[e] == u' ' && chapter > 0) {
            if (!verses.empty())
                verses.back().end = int(i);
            verses.push_back({chapter, number, int(i), int(text.size())});
        }
        i = e;
    }
    for (ConcordanceVerse &v : verses)
        while (v.end > v.start && (text[v.end - 1].isSpace() || lineBreak(text[v.end - 1])))
            --v.end;
    return verses;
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
        b.verses = splitVerses(plain);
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
    return int(book(n).verses.size());
}

ConcordanceVerse BibleCorpus::verse(int n, int index) const
{
    return book(n).verses[std::size_t(index)];
}

int BibleCorpus::verseAt(int n, int position) const
{
    const std::vector<ConcordanceVerse> &verses = book(n).verses;
    const auto after = std::upper_bound(verses.begin(), verses.end(), position,
                                        [](int p, const ConcordanceVerse &v) { return p < v.start; });
    return int(after - verses.begin()) - 1;
}

const WordForms &BibleCorpus::forms() const
{
    return WordForms::bible();
}
