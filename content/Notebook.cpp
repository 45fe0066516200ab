// The notebook's marks and its text form: one line per mark, place or setting, tab-separated
// fields, texts with escapes; reading is strict about the lines it knows and keeps the rest.
#include "Notebook.h"

#include "BookNames.h"
#include "BookTexts.h"
#include "Catalogue.h"
#include "VerseMap.h"

#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

const QString MarkKeyword = QStringLiteral("пометка");
const QString PlaceKeyword = QStringLiteral("место");
const QString SettingKeyword = QStringLiteral("параметр");
constexpr int FirstWordCount = 4;
// Chapters, verses and offsets beyond these are no text's.
constexpr int MaxNumber = 100000;

using Fields = QVarLengthArray<QStringView, 12>;

void splitFields(QStringView line, Fields &fields)
{
    // By hand: a notebook's lines have a dozen short fields each, shorter than a search
    // for the next tab takes to start.
    const char16_t *const begin = line.utf16();
    const char16_t *const end = begin + line.size();
    const char16_t *from = begin;
    for (const char16_t *p = begin; p != end; ++p) {
        if (*p == u'\t') {
            fields.append(QStringView(from, p));
            from = p + 1;
        }
    }
    fields.append(QStringView(from, end));
}

const MarkKind AllKinds[] = {MarkKind::Bookmark, MarkKind::Yellow, MarkKind::Green, MarkKind::Blue,
                             MarkKind::Pink,     MarkKind::Lilac,  MarkKind::Note};

bool kindByName(QStringView name, MarkKind &kind)
{
    for (MarkKind k : AllKinds) {
        if (name == markKindName(k)) {
            kind = k;
            return true;
        }
    }
    // Typed by hand without the ё.
    if (name == u"желтый") {
        kind = MarkKind::Yellow;
        return true;
    }
    return false;
}

// The book whose short name is `name` among `names` (book 1 first), 0 if none. A file holds
// its marks book by book: the book found last time (`last`) is tried first.
template <typename Names, typename Name>
int bookAmong(const Names &names, Name name, int &last)
{
    if (last >= 1 && last <= names.size() && names[last - 1] == name)
        return last;
    for (int b = 1; b <= names.size(); ++b) {
        if (names[b - 1] == name) {
            last = b;
            return b;
        }
    }
    return 0;
}

int bookByShortName(QStringView name)
{
    static const QList<QString> names = [] {
        QList<QString> all;
        for (int b = 1; b <= BookCount; ++b)
            all.append(ShortName(b));
        return all;
    }();
    static thread_local int last = 0;
    return bookAmong(names, name, last);
}

// A character of a line as a number, alike for decoded text and for the file's bytes (whose
// letters outside ASCII never equal the digits and signs the readers below look for).
char16_t unitOf(QChar c)
{
    return c.unicode();
}
char16_t unitOf(char c)
{
    return uchar(c);
}

template <typename View>
bool readNumber(View text, int &n)
{
    if (text.isEmpty() || text.size() > 6)
        return false;
    n = 0;
    for (const auto c : text) {
        const char16_t u = unitOf(c);
        if (u < u'0' || u > u'9')
            return false;
        n = n * 10 + (u - u'0');
    }
    return n <= MaxNumber;
}

bool isDash(QChar c)
{
    return c == u'-' || c == u'\u2013' || c == u'\u2014';
}

// "chapter:verse"
template <typename View>
bool readVerse(View text, int &chapter, int &verse)
{
    const auto colon = std::find_if(text.begin(), text.end(), [](auto c) { return unitOf(c) == u':'; });
    const qsizetype at = colon - text.begin();
    return colon != text.end() && at > 0 && readNumber(text.first(at), chapter)
           && readNumber(text.sliced(at + 1), verse) && chapter > 0 && verse > 0;
}

// "Ин 3:16", "Быт 1:1–5", "Быт 1:31–2:3" into book and range; the error in Russian.
QString readReference(QStringView text, int &book, int &cf, int &vf, int &ct, int &vt)
{
    const qsizetype blank = text.lastIndexOf(u' ');
    if (blank <= 0)
        return QStringLiteral("место «%1» не прочитано").arg(text);
    book = bookByShortName(text.left(blank));
    if (!book)
        return QStringLiteral("неизвестная книга «%1»").arg(text.left(blank));
    QStringView numbers = text.mid(blank + 1);
    qsizetype dash = -1;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (isDash(numbers[i])) {
            dash = i;
            break;
        }
    }
    const QStringView first = dash < 0 ? numbers : numbers.left(dash);
    if (!readVerse(first, cf, vf))
        return QStringLiteral("место «%1» не прочитано").arg(text);
    ct = cf;
    vt = vf;
    if (dash >= 0) {
        const QStringView second = numbers.mid(dash + 1);
        if (second.contains(u':')) {
            if (!readVerse(second, ct, vt))
                return QStringLiteral("место «%1» не прочитано").arg(text);
        } else if (!readNumber(second, vt) || vt < 1) {
            return QStringLiteral("место «%1» не прочитано").arg(text);
        }
        if (std::pair(ct, vt) < std::pair(cf, vf))
            return QStringLiteral("место «%1» кончается раньше, чем начинается").arg(text);
    }
    return {};
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back (the civil
// calendar's arithmetic, no tables): dates are read and written by the thousand.
qint64 daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return qint64(era) * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, int &y, int &m, int &d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = int(z - era * 146097);
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = int(yoe + era * 400) + (m <= 2);
}

// The days of a month of the proleptic Gregorian calendar, as QDate counts them (year >= 1).
int daysInMonth(int y, int m)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : Days[m - 1];
}

// Only the form the program writes, "2026-12-19T05:12:00Z".
template <typename View>
bool readWrittenDate(View text, QDateTime &date)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const auto at = [&text](qsizetype i) { return unitOf(text[i]); };
    if (text.size() == 20 && at(4) == u'-' && at(7) == u'-' && at(10) == u'T' && at(13) == u':' && at(16) == u':'
        && at(19) == u'Z' && readNumber(text.sliced(0, 4), y) && readNumber(text.sliced(5, 2), mo)
        && readNumber(text.sliced(8, 2), d) && readNumber(text.sliced(11, 2), h) && readNumber(text.sliced(14, 2), mi)
        && readNumber(text.sliced(17, 2), s) && y >= 1 && mo >= 1 && mo <= 12 && d >= 1 && d <= daysInMonth(y, mo)
        && h < 24 && mi < 60 && s < 60) {
        date = QDateTime::fromSecsSinceEpoch(daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s, Qt::UTC);
        return true;
    }
    return false;
}

QString readDate(QStringView text, QDateTime &date)
{
    // The form the program writes read at once; others by Qt.
    if (readWrittenDate(text, date))
        return {};
    date = QDateTime::fromString(text.toString(), Qt::ISODate);
    if (!date.isValid())
        return QStringLiteral("дата «%1» не прочитана").arg(text);
    // The file keeps whole seconds.
    date = date.toUTC().addMSecs(-date.time().msec());
    return {};
}

void appendNumber(QString &out, int n, int width)
{
    char digits[12];
    int i = 12;
    n = std::max(n, 0);
    do {
        digits[--i] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 && i > 0);
    while (12 - i < width && i > 0)
        digits[--i] = '0';
    out += QLatin1StringView(digits + i, 12 - i);
}

// "2026-12-19T05:12:00Z", made without Qt's general formatter: a notebook has thousands.
void appendDate(QString &out, const QDateTime &date)
{
    if (!date.isValid())
        return;
    const qint64 seconds = date.toSecsSinceEpoch();
    const qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const int inDay = int(seconds - days * 86400);
    int y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);
    if (y < 1 || y > 9999) {
        out += date.toUTC().toString(Qt::ISODate);
        return;
    }
    appendNumber(out, y, 4);
    out += u'-';
    appendNumber(out, m, 2);
    out += u'-';
    appendNumber(out, d, 2);
    out += u'T';
    appendNumber(out, inDay / 3600, 2);
    out += u':';
    appendNumber(out, inDay / 60 % 60, 2);
    out += u':';
    appendNumber(out, inDay % 60, 2);
    out += u'Z';
}

QString readMark(const Fields &fields, Mark &mark)
{
    // пометка, place, kind, offsets, made, changed, first words[, note[, later fields]]
    if (fields.size() < 7)
        return QStringLiteral("у пометки не хватает полей (их %1, нужно не меньше 7)").arg(fields.size());
    QString error = readReference(fields[1], mark.book, mark.chapterFrom, mark.verseFrom, mark.chapterTo, mark.verseTo);
    if (!error.isEmpty())
        return error;
    if (!kindByName(fields[2], mark.kind))
        return QStringLiteral("неизвестный вид пометки «%1»").arg(fields[2]);
    if (fields[3].isEmpty()) {
        mark.offsetFrom = 0;
        mark.offsetTo = -1;
    } else {
        qsizetype dash = -1;
        for (qsizetype i = 0; i < fields[3].size() && dash < 0; ++i)
            if (isDash(fields[3][i]))
                dash = i;
        if (dash < 0 || !readNumber(fields[3].left(dash), mark.offsetFrom)
            || !readNumber(fields[3].mid(dash + 1), mark.offsetTo)
            || (mark.chapterFrom == mark.chapterTo && mark.verseFrom == mark.verseTo
                && mark.offsetTo < mark.offsetFrom))
            return QStringLiteral("границы «%1» не прочитаны").arg(fields[3]);
    }
    if (!(error = readDate(fields[4], mark.made)).isEmpty())
        return error;
    // A mark never changed since it was made has the same date twice.
    if (fields[5] == fields[4])
        mark.changed = mark.made;
    else if (!(error = readDate(fields[5], mark.changed)).isEmpty())
        return error;
    if (!unescapeNotebookText(fields[6], mark.firstWords))
        return QStringLiteral("в начальных словах стиха неверный знак после «\\»");
    if (fields.size() > 7 && !unescapeNotebookText(fields[7], mark.note))
        return QStringLiteral("в заметке неверный знак после «\\»");
    for (qsizetype i = 8; i < fields.size(); ++i)
        mark.extra.append(fields[i].toString());
    return {};
}

QString readPlace(const Fields &fields, NotebookPlace &place)
{
    if (fields.size() < 3)
        return QStringLiteral("у места не хватает полей");
    int ct = 0, vt = 0;
    QString error = readReference(fields[1], place.book, place.chapter, place.verse, ct, vt);
    if (!error.isEmpty())
        return error;
    if (!readNumber(fields[2], place.zoom) || place.zoom < 1)
        return QStringLiteral("размер текста «%1» не прочитан").arg(fields[2]);
    return {};
}

void appendReference(QString &out, const Mark &m)
{
    static const QList<QString> names = [] {
        QList<QString> all;
        for (int b = 1; b <= BookCount; ++b)
            all.append(ShortName(b));
        return all;
    }();
    out += names.value(m.book - 1);
    out += u' ';
    appendNumber(out, m.chapterFrom, 1);
    out += u':';
    appendNumber(out, m.verseFrom, 1);
    if (m.chapterTo == m.chapterFrom && m.verseTo == m.verseFrom)
        return;
    out += u'\u2013';
    if (m.chapterTo != m.chapterFrom) {
        appendNumber(out, m.chapterTo, 1);
        out += u':';
    }
    appendNumber(out, m.verseTo, 1);
}

}  // namespace

QString markKindName(MarkKind kind)
{
    switch (kind) {
    case MarkKind::Bookmark:
        return QStringLiteral("закладка");
    case MarkKind::Yellow:
        return QStringLiteral("жёлтый");
    case MarkKind::Green:
        return QStringLiteral("зелёный");
    case MarkKind::Blue:
        return QStringLiteral("голубой");
    case MarkKind::Pink:
        return QStringLiteral("розовый");
    case MarkKind::Lilac:
        return QStringLiteral("сиреневый");
    case MarkKind::Note:
        return QStringLiteral("заметка");
    }
    return {};
}

bool isColour(MarkKind kind)
{
    return kind != MarkKind::Bookmark && kind != MarkKind::Note;
}

bool Mark::sameAs(const Mark &o) const
{
    return std::tie(book, chapterFrom, verseFrom, chapterTo, verseTo, offsetFrom, offsetTo, kind, note, firstWords)
           == std::tie(o.book, o.chapterFrom, o.verseFrom, o.chapterTo, o.verseTo, o.offsetFrom, o.offsetTo, o.kind,
                       o.note, o.firstWords);
}

bool Mark::operator<(const Mark &o) const
{
    return std::tie(book, chapterFrom, verseFrom, offsetFrom, chapterTo, verseTo, offsetTo, kind)
           < std::tie(o.book, o.chapterFrom, o.verseFrom, o.offsetFrom, o.chapterTo, o.verseTo, o.offsetTo, o.kind);
}

QString Notebook::header(int version)
{
    return QStringLiteral("Тетрадь Тарвеля %1").arg(version);
}

QString Notebook::setting(const QString &key) const
{
    for (const auto &[k, v] : settings)
        if (k == key)
            return v;
    return {};
}

void Notebook::setSetting(const QString &key, const QString &value)
{
    for (auto &[k, v] : settings) {
        if (k == key) {
            v = value;
            return;
        }
    }
    settings.append({key, value});
}

QString NotebookRead::message() const
{
    return QStringLiteral("Строка %1: %2.").arg(badLine).arg(error);
}

namespace {
void appendEscaped(QString &out, QStringView text)
{
    qsizetype run = 0;  // the start of the characters not yet appended
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' && c != u'\t' && c != u'\n' && c != u'\r')
            continue;
        out += text.sliced(run, i - run);
        run = i + 1;
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        default:
            break;
        }
    }
    out += text.sliced(run);
}
}  // namespace

QString escapeNotebookText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

bool unescapeNotebookText(QStringView text, QString &out)
{
    if (std::find(text.begin(), text.end(), u'\\') == text.end()) {
        out = text.toString();
        return true;
    }
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i].unicode()) {
        case u'\\':
            out += u'\\';
            break;
        case u't':
            out += u'\t';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

QString markFileReference(const Mark &m)
{
    QString out;
    appendReference(out, m);
    return out;
}

namespace {
// What decoding a piece of the file found.
// Doubtful: an escape that is none, or for a mark's line anything readMarkBytes() leaves to
// readMark(), which reads it again from the decoded line and names what is wrong.
enum class Decoded { Ok, Doubtful, NotClean };

// UTF-8 into UTF-16 at `to` (never more units than bytes), with the escapes of a note or
// first words read too where `escaped`. NotClean at the first byte that is not well-formed
// UTF-8 and at a NUL: then the file is read through Qt's decoder, which says where.
// Made for the notebook's size: Qt's decoder takes most of its time with the letters
// outside ASCII.
Decoded decodeUtf8(QByteArrayView bytes, bool escaped, char16_t *&to)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = p + bytes.size();
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    Decoded result = Decoded::Ok;
    while (p < end) {
        const unsigned char c = *p;
        if (c >= 0x01 && c < 0x80) {
            if (c != '\\' || !escaped) {
                *to++ = c;
                ++p;
                continue;
            }
            // The escapes, and the letters after a backslash, are ASCII; past a bad one
            // the rest is still looked at, for a byte that would make the file not clean.
            const unsigned char e = end - p > 1 ? p[1] : 0;
            *to++ = e == '\\' ? u'\\' : e == 't' ? u'\t' : e == 'n' ? u'\n' : e == 'r' ? u'\r' : u'?';
            if (e != '\\' && e != 't' && e != 'n' && e != 'r') {
                result = Decoded::Doubtful;
                ++p;
            } else {
                p += 2;
            }
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || !continuation(p[1]))
                return Decoded::NotClean;
            *to++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (end - p < 3 || !continuation(p[1]) || !continuation(p[2]) || (c == 0xE0 && p[1] < 0xA0)
                || (c == 0xED && p[1] > 0x9F))
                return Decoded::NotClean;
            *to++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])
                || (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F))
                return Decoded::NotClean;
            const char32_t u = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *to++ = QChar::highSurrogate(u);
            *to++ = QChar::lowSurrogate(u);
            p += 4;
        } else {
            return Decoded::NotClean;  // a NUL, a continuation byte alone, an overlong or impossible lead
        }
    }
    return result;
}

// Into `out`, which takes exactly the text's length.
Decoded decodeUtf8(QByteArrayView bytes, bool escaped, QString &out)
{
    QVarLengthArray<char16_t, 256> buffer(bytes.size());
    char16_t *to = buffer.data();
    const Decoded result = decodeUtf8(bytes, escaped, to);
    if (result == Decoded::Ok)
        out = QString(reinterpret_cast<const QChar *>(buffer.data()), to - buffer.data());
    return result;
}

// --- A mark's line read from its bytes ------------------------------------------------------
// The lines the program writes are read here without being decoded but for their texts;
// whatever this reading does not take as it is (an error, a date in another form) is read
// again from the decoded line by readMark(), which then says what is wrong. What this takes,
// readMark() would take the same.

// The first dash of `text` ('-', en dash, em dash) and its length in bytes; -1 for none.
qsizetype dashBytes(QByteArrayView text, qsizetype &length)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '-') {
            length = 1;
            return i;
        }
        if (text[i] == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80'
            && (text[i + 2] == '\x93' || text[i + 2] == '\x94')) {
            length = 3;
            return i;
        }
    }
    return -1;
}

qsizetype findByte(QByteArrayView text, char c)
{
    const auto found = std::find(text.begin(), text.end(), c);
    return found == text.end() ? -1 : found - text.begin();
}

int bookByShortNameBytes(QByteArrayView name)
{
    static const QList<QByteArray> names = [] {
        QList<QByteArray> all;
        for (int b = 1; b <= BookCount; ++b)
            all.append(ShortName(b).toUtf8());
        return all;
    }();
    static thread_local int last = 0;
    return bookAmong(names, name, last);
}

bool referenceBytes(QByteArrayView text, int &book, int &cf, int &vf, int &ct, int &vt)
{
    qsizetype blank = text.size() - 1;
    while (blank >= 0 && text[blank] != ' ')
        --blank;
    if (blank <= 0 || !(book = bookByShortNameBytes(text.first(blank))))
        return false;
    const QByteArrayView numbers = text.sliced(blank + 1);
    qsizetype dashLength = 0;
    const qsizetype dash = dashBytes(numbers, dashLength);
    if (!readVerse(dash < 0 ? numbers : numbers.first(dash), cf, vf))
        return false;
    ct = cf;
    vt = vf;
    if (dash >= 0) {
        const QByteArrayView second = numbers.sliced(dash + dashLength);
        if (findByte(second, ':') >= 0) {
            if (!readVerse(second, ct, vt))
                return false;
        } else if (!readNumber(second, vt) || vt < 1) {
            return false;
        }
        if (std::pair(ct, vt) < std::pair(cf, vf))
            return false;
    }
    return true;
}

bool kindBytes(QByteArrayView name, MarkKind &kind)
{
    static const QList<std::pair<QByteArray, MarkKind>> names = [] {
        QList<std::pair<QByteArray, MarkKind>> all;
        for (MarkKind k : AllKinds)
            all.append({markKindName(k).toUtf8(), k});
        all.append({QStringLiteral("желтый").toUtf8(), MarkKind::Yellow});
        return all;
    }();
    for (const auto &[n, k] : names) {
        if (n == name) {
            kind = k;
            return true;
        }
    }
    return false;
}

// A mark's line, "пометка" and its tab taken off: Ok when it is read, Doubtful where
// readMark() is to read it, NotClean when it is not clean UTF-8.
Decoded readMarkBytes(QByteArrayView rest, Mark &mark)
{
    QVarLengthArray<QByteArrayView, 12> fields;
    const char *from = rest.data();
    for (const char *p = from, *end = from + rest.size(); p != end; ++p) {
        if (*p == '\t') {
            fields.append(QByteArrayView(from, p));
            from = p + 1;
        }
    }
    fields.append(QByteArrayView(from, rest.data() + rest.size()));
    // place, kind, offsets, made, changed, first words[, note[, later fields]]; every byte
    // that is not a text's is one of the few the program writes there, and so clean.
    if (fields.size() < 6
        || !referenceBytes(fields[0], mark.book, mark.chapterFrom, mark.verseFrom, mark.chapterTo, mark.verseTo)
        || !kindBytes(fields[1], mark.kind))
        return Decoded::Doubtful;
    if (fields[2].isEmpty()) {
        mark.offsetFrom = 0;
        mark.offsetTo = -1;
    } else {
        qsizetype dashLength = 0;
        const qsizetype dash = dashBytes(fields[2], dashLength);
        if (dash < 0 || !readNumber(fields[2].first(dash), mark.offsetFrom)
            || !readNumber(fields[2].sliced(dash + dashLength), mark.offsetTo)
            || (mark.chapterFrom == mark.chapterTo && mark.verseFrom == mark.verseTo
                && mark.offsetTo < mark.offsetFrom))
            return Decoded::Doubtful;
    }
    if (!readWrittenDate(fields[3], mark.made))
        return Decoded::Doubtful;
    if (fields[4] == fields[3])
        mark.changed = mark.made;
    else if (!readWrittenDate(fields[4], mark.changed))
        return Decoded::Doubtful;
    Decoded result = decodeUtf8(fields[5], true, mark.firstWords);
    if (result == Decoded::Ok && fields.size() > 6)
        result = decodeUtf8(fields[6], true, mark.note);
    for (qsizetype i = 7; i < fields.size() && result == Decoded::Ok; ++i)
        result = decodeUtf8(fields[i], false, mark.extra.emplaceBack());
    return result;
}
}  // namespace

NotebookRead Notebook::parse(QByteArrayView bytes)
{
    NotebookRead read;
    const auto fail = [&read](int line, const QString &error) {
        if (read.badLine == 0) {
            read.badLine = line;
            read.error = error;
        }
    };
    int lineNumber = 0;
    // One line, decoded; `bad`: it is not UTF-8.
    const auto readLine = [&](QStringView line, bool bad) {
        ++lineNumber;
        while (line.endsWith(u'\r'))
            line.chop(1);
        if (bad) {
            if (lineNumber == 1)
                read.foreign = true;
            fail(lineNumber, lineNumber == 1 ? QStringLiteral("это не тетрадь Тарвеля (не текст UTF-8)")
                                             : QStringLiteral("не текст UTF-8"));
            return;
        }
        if (lineNumber == 1) {
            const QString prefix = QStringLiteral("Тетрадь Тарвеля ");
            int version = 0;
            if (!line.startsWith(prefix) || !readNumber(line.mid(prefix.size()).trimmed(), version) || version < 1) {
                read.foreign = true;
                fail(1, QStringLiteral("это не тетрадь Тарвеля (первая строка «%1»)").arg(line.left(60).toString()));
            } else {
                read.notebook.formatVersion = version;
            }
            return;
        }
        Fields fields;
        splitFields(line, fields);
        const QStringView keyword = fields.first();
        QString error;
        if (keyword == MarkKeyword) {
            Mark &mark = read.notebook.marks.emplaceBack();
            error = readMark(fields, mark);
            if (!error.isEmpty())
                read.notebook.marks.removeLast();
        } else if (keyword == PlaceKeyword) {
            error = readPlace(fields, read.notebook.place);
        } else if (keyword == SettingKeyword) {
            const qsizetype equals = fields.size() == 2 ? fields[1].indexOf(u'=') : -1;
            QString key, value;
            if (equals <= 0 || !unescapeNotebookText(fields[1].left(equals), key)
                || !unescapeNotebookText(fields[1].mid(equals + 1), value))
                error = QStringLiteral("параметр не в виде «имя=значение»");
            else
                read.notebook.setSetting(key, value);
        } else if (line.isEmpty() || line.startsWith(u'#')
                   || (fields.size() > 1 && !keyword.isEmpty() && !keyword.contains(u' '))) {
            // An empty line, a comment or a later version's line: kept as it is.
            read.notebook.unknownLines.append(line.toString());
        } else {
            error = QStringLiteral("строка не прочитана («%1»)").arg(line.left(40).toString());
        }
        if (!error.isEmpty())
            fail(lineNumber, error);
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Clean UTF-8 (well-formed, no NUL, no second byte-order mark in front) is read line by
    // line from the bytes, a mark's line as the program writes it without being decoded
    // first; at the first byte that is not clean all is read again through Qt's decoder.
    const auto readClean = [&] {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            return false;
        qsizetype lines = 0;
        for (const char *p = bytes.data(), *end = p + bytes.size();
             p != end && (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))); ++p)
            ++lines;
        // About a mark a line, and a mark's line is never shorter than this.
        read.notebook.marks.reserve(std::min(lines, bytes.size() / 48));
        static const QByteArray markStart = (MarkKeyword + u'\t').toUtf8();
        QString decoded;
        for (qsizetype at = 0; at < bytes.size();) {
            const char *const start = bytes.data() + at;
            const auto *newline = static_cast<const char *>(std::memchr(start, '\n', size_t(bytes.size() - at)));
            QByteArrayView raw(start, newline ? newline : bytes.data() + bytes.size());
            at += raw.size() + 1;
            if (lineNumber > 0 && raw.startsWith(markStart)) {
                QByteArrayView rest = raw.sliced(markStart.size());
                while (rest.endsWith('\r'))
                    rest.chop(1);
                Mark &mark = read.notebook.marks.emplaceBack();
                const Decoded result = readMarkBytes(rest, mark);
                if (result == Decoded::Ok) {
                    ++lineNumber;
                    continue;
                }
                read.notebook.marks.removeLast();
                if (result == Decoded::NotClean)
                    return false;
            }
            decoded.resize(raw.size());
            char16_t *const begin = reinterpret_cast<char16_t *>(decoded.data());
            char16_t *end = begin;
            if (decodeUtf8(raw, false, end) != Decoded::Ok)
                return false;
            decoded.truncate(end - begin);
            readLine(decoded, false);
        }
        return true;
    };
    if (!readClean()) {
        read = NotebookRead();
        lineNumber = 0;
        // The whole text through Qt's decoder; where it is no clean UTF-8, line by line, to
        // name the line.
        QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString all = whole.decode(bytes);
        if (!whole.hasError() && !all.contains(QChar(0))) {
            for (qsizetype textAt = 0; textAt < all.size();) {
                qsizetype end = all.indexOf(u'\n', textAt);
                if (end < 0)
                    end = all.size();
                readLine(QStringView(all).sliced(textAt, end - textAt), false);
                textAt = end + 1;
            }
        } else {
            for (qsizetype at = 0; at < bytes.size();) {
                qsizetype end = bytes.indexOf('\n', at);
                if (end < 0)
                    end = bytes.size();
                const QByteArrayView raw = bytes.sliced(at, end - at);
                at = end + 1;
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString decoded = decoder.decode(raw);
                readLine(decoded, decoder.hasError() || decoded.contains(QChar(0)));
            }
        }
    }
    if (lineNumber == 0) {
        read.foreign = true;
        fail(1, QStringLiteral("файл пуст"));
    }
    return read;
}

QByteArray Notebook::serialize() const
{
    QString out = header(std::max(formatVersion, FormatVersion)) + u'\n';
    if (place.book > 0)
        out += QStringLiteral("%1\t%2 %3:%4\t%5\n")
                   .arg(PlaceKeyword, ShortName(place.book))
                   .arg(place.chapter)
                   .arg(place.verse)
                   .arg(place.zoom);
    for (const auto &[key, value] : settings)
        out += SettingKeyword + u'\t' + escapeNotebookText(key) + u'=' + escapeNotebookText(value) + u'\n';
    for (const QString &line : unknownLines)
        out += line + u'\n';
    QList<const Mark *> sorted;
    sorted.reserve(marks.size());
    for (const Mark &mark : marks)
        sorted.append(&mark);
    // The marks are mostly in the file's order already (as read, the new ones after them):
    // the rest is sorted apart and merged in, which is what a stable sort of all would give.
    const auto before = [](const Mark *a, const Mark *b) { return *a < *b; };
    const auto unsorted = std::is_sorted_until(sorted.begin(), sorted.end(), before);
    std::stable_sort(unsorted, sorted.end(), before);
    std::inplace_merge(sorted.begin(), unsorted, sorted.end(), before);
    const QByteArray head = out.toUtf8();
    qsizetype size = head.size();
    for (const Mark *m : sorted) {
        if (m->fileLine.isEmpty())
            m->fileLine = markLine(*m);
        size += m->fileLine.size();
    }
    QByteArray bytes(size, Qt::Uninitialized);
    char *to = bytes.data();
    std::memcpy(to, head.constData(), size_t(head.size()));
    to += head.size();
    for (const Mark *m : sorted) {
        std::memcpy(to, m->fileLine.constData(), size_t(m->fileLine.size()));
        to += m->fileLine.size();
    }
    return bytes;
}

QByteArray Notebook::markLine(const Mark &mark)
{
    const Mark *m = &mark;
    QString out;
    out.reserve(120 + mark.note.size());
    {
        out += MarkKeyword;
        out += u'\t';
        appendReference(out, *m);
        out += u'\t';
        out += markKindName(m->kind);
        out += u'\t';
        if (!m->wholeVerses()) {
            appendNumber(out, m->offsetFrom, 1);
            out += u'\u2013';
            appendNumber(out, std::max(m->offsetTo, 0), 1);
        }
        out += u'\t';
        appendDate(out, m->made);
        out += u'\t';
        appendDate(out, m->changed);
        out += u'\t';
        appendEscaped(out, m->firstWords);
        out += u'\t';
        appendEscaped(out, m->note);
        for (const QString &field : m->extra)
            out += u'\t' + field;
        out += u'\n';
    }
    return out.toUtf8();
}

bool operator==(const Mark &a, const Mark &b)
{
    return a.sameAs(b) && a.made == b.made && a.changed == b.changed && a.extra == b.extra && a.notFound == b.notFound;
}

int Notebook::mergeFrom(const Notebook &other)
{
    int added = 0;
    for (const Mark &theirs : other.marks) {
        auto mine = std::find_if(marks.begin(), marks.end(), [&](const Mark &m) { return m.sameAs(theirs); });
        if (mine == marks.end()) {
            marks.append(theirs);
            ++added;
        } else if (theirs.changed > mine->changed) {
            *mine = theirs;
        }
    }
    for (const auto &[key, value] : other.settings)
        if (setting(key).isNull())
            settings.append({key, value});
    for (const QString &line : other.unknownLines)
        if (!unknownLines.contains(line))
            unknownLines.append(line);
    if (place.book == 0)
        place = other.place;
    return added;
}

QString verseFirstWords(QStringView text, const VerseMap &map, int chapter, int verse)
{
    const int i = map.find(chapter, verse);
    if (i < 0)
        return {};
    const VerseSpan span = map.at(i);
    if (span.start < 0 || span.end > text.size() || span.end < span.start)
        return {};
    QStringView body = text.sliced(span.start, span.end - span.start);
    qsizetype p = 0;
    while (p < body.size() && body[p].isDigit())
        ++p;
    QString words;
    for (int n = 0; n < FirstWordCount; ++n) {
        while (p < body.size() && body[p].isSpace())
            ++p;
        if (p >= body.size())
            break;
        const qsizetype start = p;
        while (p < body.size() && !body[p].isSpace())
            ++p;
        if (n > 0)
            words += u' ';
        words += body.sliced(start, p - start);
    }
    return words;
}

namespace {
// QChar::isSpace(), at once for the letters between U+00A1 and U+167F (Cyrillic among
// them), where Unicode has no spaces.
bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || (u >= u'\t' && u <= u'\r');
    return !(u > 0xA0 && u < 0x1680) && c.isSpace();
}

// The text of a verse after its number; false when the book has no such verse.
bool verseBody(QStringView text, const VerseMap &map, int chapter, int verse, QStringView &body)
{
    const int i = map.find(chapter, verse);
    if (i < 0)
        return false;
    const VerseSpan span = map.at(i);
    if (span.start < 0 || span.end > text.size() || span.end < span.start)
        return false;
    body = text.sliced(span.start, span.end - span.start);
    qsizetype p = 0;
    while (p < body.size() && body[p].isDigit())
        ++p;
    body = body.sliced(p);
    return true;
}

// The next word of `text` from `p` on (spaces as QString::simplified() sees them); empty at
// the end.
QStringView nextWord(QStringView text, qsizetype &p)
{
    while (p < text.size() && isSpace(text[p]))
        ++p;
    const qsizetype start = p;
    while (p < text.size() && !isSpace(text[p]))
        ++p;
    return text.sliced(start, p - start);
}
}  // namespace

bool verseHasFirstWords(QStringView text, const VerseMap &map, int chapter, int verse, QStringView words)
{
    QStringView body;
    if (!verseBody(text, map, chapter, verse, body))
        return false;
    qsizetype p = 0, q = 0;
    int n = 0;
    for (; n < FirstWordCount; ++n) {
        const QStringView word = nextWord(body, p);
        if (word.isEmpty())
            break;
        if (nextWord(words, q) != word)
            return false;
    }
    return n > 0 && nextWord(words, q).isEmpty();
}

bool verseHasFirstWords(int book, int chapter, int verse, QStringView words)
{
    if (book < 1 || book > BookCount)
        return false;
    return verseHasFirstWords(BookTexts::text(book), VerseMap::forBook(book), chapter, verse, words);
}

QString verseFirstWords(int book, int chapter, int verse)
{
    if (book < 1 || book > BookCount)
        return {};
    return verseFirstWords(BookTexts::text(book), VerseMap::forBook(book), chapter, verse);
}

bool markPositions(const Mark &mark, const VerseMap &map, int &start, int &end)
{
    const int first = map.find(mark.chapterFrom, mark.verseFrom);
    const int last = map.find(mark.chapterTo, mark.verseTo);
    if (first < 0 || last < first)
        return false;
    const VerseSpan a = map.at(first), b = map.at(last);
    start = std::min(a.start + mark.offsetFrom, a.end);
    end = mark.offsetTo < 0 ? b.end : std::min(b.start + mark.offsetTo, b.end);
    return end >= start;
}

bool anchorAt(const VerseMap &map, int position, int &chapter, int &verse, int &offset)
{
    const int i = map.indexAt(std::max(position, 0));
    if (i < 0)
        return false;
    const VerseSpan span = map.at(i);
    chapter = span.chapter;
    verse = span.verse;
    offset = std::clamp(position - span.start, 0, span.end - span.start);
    return true;
}
