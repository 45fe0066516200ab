// Reading a search scope: each part a range of books by their names, or a reference that is
// nothing but a book's name and its numbers.
#include "SearchScope.h"

#include "BookNames.h"
#include "Reference.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
constexpr qsizetype MaxScope = 400;

bool isDash(QChar c)
{
    return c == u'-' || c == u'\u2010' || c == u'\u2011' || c == u'\u2012' || c == u'\u2013' || c == u'\u2014'
           || c == u'\u2212';
}

// The part as a range of two books' names ("Мф–Ин", "Бытие - Второзаконие"), or false.
bool bookRange(QStringView part, std::vector<ConcordancePlace> &places)
{
    for (qsizetype i = 1; i + 1 < part.size(); ++i) {
        if (!isDash(part[i]))
            continue;
        const QStringView from = part.left(i).trimmed(), to = part.mid(i + 1).trimmed();
        if (from.isEmpty() || to.isEmpty() || from.back().isDigit() || to.front().isDigit())
            continue;
        const BookNameMatch first = FindBookByName(from), last = FindBookByName(to);
        if (first.book == 0 || last.book == 0 || first.chapter != 0 || last.chapter != 0)
            continue;
        if (last.book < first.book)
            return false;
        for (int book = first.book; book <= last.book; ++book)
            places.push_back({book});
        return true;
    }
    return false;
}
}  // namespace

SearchScope SearchScope::parse(QStringView text)
{
    SearchScope scope;
    if (text.size() > MaxScope) {
        scope.error = QStringLiteral("Где искать: слишком длинно.");
        return scope;
    }
    // Parts separated by ";", or by "," before a book's name (not "Ин 3, 16").
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        bool cut = i == text.size() || text[i] == u';';
        if (!cut && text[i] == u',') {
            qsizetype next = i + 1;
            while (next < text.size() && text[next].isSpace())
                ++next;
            cut = next < text.size() && !text[next].isDigit();
        }
        if (cut) {
            const QString part = text.mid(start, i - start).trimmed().toString();
            if (!part.isEmpty())
                parts << part;
            start = i + 1;
        }
    }
    if (parts.isEmpty()) {
        scope.error = QStringLiteral("Где искать: напишите книги или место, например «Мф–Ин», «Рим 1–8» или «Пс».");
        return scope;
    }
    for (const QString &part : parts) {
        if (bookRange(part, scope.places))
            continue;
        const ReferenceParse parsed = ParseReference(part);
        // Nothing but the place: the name must be the whole text before its numbers.
        QString name = part;
        static const QRegularExpression numbers(QStringLiteral("[\\d\\s:.,\u2010-\u2015\u2212-]+$"));
        name.remove(numbers);
        if (!parsed.ok() || name.isEmpty() || FindBookByName(name).book != parsed.reference.book) {
            scope.error = QStringLiteral("Где искать: не понято «%1». %2")
                              .arg(part, parsed.ok() ? QStringLiteral("Напишите книги или место, например «Мф–Ин», "
                                                                      "«Рим 1–8» или «Пс».")
                                                     : parsed.error);
            scope.places.clear();
            return scope;
        }
        const Reference &r = parsed.reference;
        scope.places.push_back({r.book, r.chapterFrom, r.verseFrom, r.chapterTo, r.verseTo});
    }
    return scope;
}
