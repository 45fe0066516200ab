// The notebook's file: every kind and escape written and read back, lines of later versions
// kept, CRLF read, damaged and foreign files each with its message, the previous version
// kept, another program's changes merged, and the write killed at random moments.
#include "BookNames.h"
#include "Notebook.h"
#include "NotebookFile.h"
#include "VerseMap.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

namespace {
// Builds a mark on one verse, whole by default: offsets 0 and -1 stand for the full verse, while
// any other pair gives character positions inside it. The times are fixed (10:00 UTC, changed a
// minute later), so two marks built from the same arguments are equal and tests can work out the
// expected dates.
Mark mark(int book, int c, int v, MarkKind kind, QString note = {}, int offsetFrom = 0, int offsetTo = -1)
{
    Mark m;
    m.book = book;
    m.chapterFrom = m.chapterTo = c;
    m.verseFrom = m.verseTo = v;
    m.kind = kind;
    m.offsetFrom = offsetFrom;
    m.offsetTo = offsetTo;
    m.made = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
    m.changed = m.made.addSecs(60);
    m.firstWords = QStringLiteral("Ибо так возлюбил");
    m.note = std::move(note);
    return m;
}

// Gives empty bytes for a file that can't be opened as well as for an empty one, so a test that
// depends on the content has to check for emptiness itself.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY inside a helper returns from the helper alone: the failure is recorded, but the calling
// test runs on. The QFile closes on return, so the bytes are out before the next reader opens the
// path.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

const QByteArray Header =
    "\xD0\xA2\xD0\xB5\xD1\x82\xD1\x80\xD0\xB0\xD0\xB4\xD1\x8C \xD0\xA2\xD0\xB0\xD1\x80\xD0\xB2\xD0\xB5\xD0\xBB\xD1\x8F 1\n";
}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name. The tests share no state: each builds its own notebooks, and those
// that touch the disk use their own temporary directory.
class TestNotebook : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip()
    {
        Notebook notebook;
        notebook.place = {54, 3, 16, 125};
        notebook.setSetting(QStringLiteral("вид"), QStringLiteral("сепия"));
        // The value holds both separators of the format. The equals sign must not end the value,
        // so name and value part at the first one, and the tab must not split the line into
        // another field.
        notebook.setSetting(QStringLiteral("шрифт"), QStringLiteral("PT Serif=12\tпт"));
        // Two kinds of line the reader keeps without understanding them: one that opens with # and
        // one whose first field is a word it doesn't know. Plain text with neither is refused, as
        // the "stray text" row shows.
        notebook.unknownLines = {QStringLiteral("# мои пометки"), QStringLiteral("связь\tИн 3:16\tМф 5:3\tнечто")};
        const MarkKind kinds[] = {MarkKind::Bookmark, MarkKind::Yellow, MarkKind::Green, MarkKind::Blue,
                                  MarkKind::Pink,     MarkKind::Lilac,  MarkKind::Note};
        // The counter puts the seven kinds on verses 3:1 to 3:7, so no two of these marks share a
        // place.
        int verse = 1;
        for (MarkKind kind : kinds)
            notebook.marks.append(mark(54, 3, verse++, kind));
        // A line feed, a tab, a single backslash, a backslash followed by the letter n, and a
        // carriage return at the end. The typed backslash and n must come back as two characters,
        // not as a line break. The last carriage return, if written raw, could be taken for half
        // of a Windows line end.
        notebook.marks.append(mark(1, 1, 1, MarkKind::Note, QStringLiteral("строка\nвторая\tс табуляцией\\и \\n\r")));
        // A mark from 1:31 to 2:3, so the place is written with two chapters, and with offsets 3
        // to 12 besides.
        Mark range = mark(1, 1, 31, MarkKind::Green, {}, 3, 12);
        range.chapterTo = 2;
        range.verseTo = 3;
        notebook.marks.append(range);
        // Offsets 0 and 0 are an empty stretch at the verse's start, a different value from the
        // whole verse's 0 and -1. The two must not be written alike.
        Mark later = mark(75, 1, 10, MarkKind::Yellow, {}, 0, 0);
        // Fields after the ones this version knows. The last is empty, so the line ends in a tab;
        // a reader that dropped empty fields at the end would lose it.
        later.extra = {QStringLiteral("поле-будущего"), QString()};
        notebook.marks.append(later);
        // The marks were appended with book 54 before book 1. Sorting puts them in order first,
        // because the list is then compared with the one read back.
        std::sort(notebook.marks.begin(), notebook.marks.end());

        const QByteArray bytes = notebook.serialize();
        QVERIFY(bytes.startsWith(Header));
        QVERIFY(
            bytes.contains("\xD0\xB7\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0\t\t"));  // "заметка", whole verse
        QVERIFY(bytes.contains("\\n\xD0\xB2"));  // the note's line break escaped
        const NotebookRead read = Notebook::parse(bytes);
        QVERIFY2(read.ok(), qPrintable(read.message()));
        QCOMPARE(read.notebook.place, notebook.place);
        QCOMPARE(read.notebook.settings, notebook.settings);
        QCOMPARE(read.notebook.unknownLines, notebook.unknownLines);
        QCOMPARE(read.notebook.marks.size(), notebook.marks.size());
        QVERIFY(read.notebook == notebook);
        // Writing what was read gives the same bytes, so opening a notebook and saving it
        // untouched changes nothing in it.
        QCOMPARE(read.notebook.serialize(), bytes);

        // Line ends of Windows, a byte-order mark, a hand-typed "желтый" and a hyphen.
        QByteArray crlf = bytes;
        // This touches line ends alone: the break inside the note is stored as a backslash and an
        // n, which hold no line feed byte.
        crlf.replace("\n", "\r\n");
        crlf.prepend("\xEF\xBB\xBF");
        const NotebookRead fromCrlf = Notebook::parse(crlf);
        QVERIFY2(fromCrlf.ok(), qPrintable(fromCrlf.message()));
        QVERIFY(fromCrlf.notebook == notebook);
        // The line also has no line feed at its end, so the reader has to take a last line that
        // isn't closed.
        const NotebookRead typed = Notebook::parse(
            Header + u"пометка\tИн 3:16\tжелтый\t2-5\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\tИбо\t"_qs.toUtf8());
        QVERIFY2(typed.ok(), qPrintable(typed.message()));
        // value(0) gives a default mark when the list is empty, so a failed read shows up as a
        // failed comparison and not as an access out of range.
        QCOMPARE(typed.notebook.marks.value(0).kind, MarkKind::Yellow);
        QCOMPARE(typed.notebook.marks.value(0).offsetTo, 5);
    }

    // The manual's example is a notebook the program reads as it says.
    void manualExample()
    {
        // TARVEL_SOURCE_DIR is joined to the path as a string literal at compile time, so the
        // build has to define it as a quoted string.
        const QByteArray manual = readFile(QStringLiteral(TARVEL_SOURCE_DIR "/README.md"));
        const qsizetype start = manual.indexOf(Header);
        QVERIFY(start > 0);
        // The example runs from the header line up to the fence that closes its code block; the
        // fence itself is left out.
        const QByteArray example = manual.mid(start, manual.indexOf("```", start) - start);
        const NotebookRead read = Notebook::parse(example);
        QVERIFY2(read.ok(), qPrintable(read.message()));
        QCOMPARE(read.notebook.marks.size(), 3);
        QCOMPARE(read.notebook.setting(QStringLiteral("вид")), QStringLiteral("сепия"));
        QCOMPARE(read.notebook.marks[1].note, QStringLiteral("Любовь Божия\nко всему миру"));
        QCOMPARE(read.notebook.marks[2].offsetTo, 20);
        // The example has to be exactly what the program writes, not just something it can read. A
        // change to the written form therefore means changing the README too.
        QCOMPARE(read.notebook.serialize(), example);
    }

    // Each row gives the bytes, the number of the first bad line counted from 1, the full message,
    // and whether the file is no notebook at all (foreign) or a notebook with a damaged line.
    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("foreign");
        const QString good = u"пометка\tИн 3:16\tзакладка\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\tИбо\t\n"_qs;
        const auto file = [&](const QString &lines) { return Header + (good + lines).toUtf8(); };
        QTest::newRow("empty") << QByteArray() << 1 << u"Строка 1: файл пуст."_qs << true;
        QTest::newRow("foreign text") << QByteArray("{\\rtf1 hello}\n") << 1
                                      << u"Строка 1: это не тетрадь Тарвеля (первая строка «{\\rtf1 hello}»)."_qs
                                      << true;
        // The length 10 is given because the bytes end in two zeros; taken as a plain C string
        // they would stop before them.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << 1
                                << u"Строка 1: это не тетрадь Тарвеля (не текст UTF-8)."_qs << true;
        QTest::newRow("version zero") << u"Тетрадь Тарвеля 0\n"_qs.toUtf8() << 1
                                      << u"Строка 1: это не тетрадь Тарвеля (первая строка «Тетрадь Тарвеля 0»)."_qs
                                      << true;
        QTest::newRow("unknown book") << file(
            u"пометка\tХх 1:1\tзакладка\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\t\t\n"_qs)
                                      << 3 << u"Строка 3: неизвестная книга «Хх»."_qs << false;
        // A chapter is a valid reference elsewhere, but a mark needs a verse, so the place is
        // refused.
        QTest::newRow("no verse") << file(
            u"пометка\tИн 3\tзакладка\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\t\t\n"_qs)
                                  << 3 << u"Строка 3: место «Ин 3» не прочитано."_qs << false;
        QTest::newRow("backwards") << file(
            u"пометка\tИн 3:16–2:1\tзакладка\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\t\t\n"_qs)
                                   << 3 << u"Строка 3: место «Ин 3:16–2:1» кончается раньше, чем начинается."_qs
                                   << false;
        QTest::newRow("unknown kind") << file(
            u"пометка\tИн 3:16\tоранжевый\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\t\t\n"_qs)
                                      << 3 << u"Строка 3: неизвестный вид пометки «оранжевый»."_qs << false;
        QTest::newRow("offsets") << file(
            u"пометка\tИн 3:16\tжёлтый\t9–2\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\t\t\n"_qs)
                                 << 3 << u"Строка 3: границы «9–2» не прочитаны."_qs << false;
        QTest::newRow("date") << file(u"пометка\tИн 3:16\tжёлтый\t\tвчера\t2026-12-01T10:00:00Z\t\t\n"_qs) << 3
                              << u"Строка 3: дата «вчера» не прочитана."_qs << false;
        // The count includes the opening word: that word, place, kind, offsets, two dates and
        // first words make 7. The note is the eighth field and may be missing.
        QTest::newRow("few fields") << file(u"пометка\tИн 3:16\tжёлтый\n"_qs) << 3
                                    << u"Строка 3: у пометки не хватает полей (их 3, нужно не меньше 7)."_qs << false;
        QTest::newRow("escape") << file(
            u"пометка\tИн 3:16\tзаметка\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\t\tа\\qб\n"_qs)
                                << 3 << u"Строка 3: в заметке неверный знак после «\\»."_qs << false;
        // The backslash is the line's last character, with nothing after it to complete the
        // escape. It gets the same message as an unknown escape.
        QTest::newRow("lone backslash") << file(
            u"пометка\tИн 3:16\tзаметка\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\t\tконец\\\n"_qs)
                                        << 3 << u"Строка 3: в заметке неверный знак после «\\»."_qs << false;
        QTest::newRow("place") << file(u"место\tИн 3:16\tбольшой\n"_qs) << 3
                               << u"Строка 3: размер текста «большой» не прочитан."_qs << false;
        QTest::newRow("setting") << file(u"параметр\tбез знака равенства\n"_qs) << 3
                                 << u"Строка 3: параметр не в виде «имя=значение»."_qs << false;
        QTest::newRow("stray text") << file(u"просто текст без полей\n"_qs) << 3
                                    << u"Строка 3: строка не прочитана («просто текст без полей»)."_qs << false;
        QTest::newRow("bad bytes later") << Header + good.toUtf8() + "\xFF\xFE\n"
                                         << 3 << u"Строка 3: не текст UTF-8."_qs << false;
        // The bad byte sits inside the kind. The line must be reported as not being UTF-8, before
        // anyone looks the kind up and calls it unknown.
        QTest::newRow("bad bytes in a kind")
            << file(u"пометка\tИн 3:17\tж"_qs) + "\xFF\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\t\t\n"
            << 3 << u"Строка 3: не текст UTF-8."_qs << false;
        QTest::newRow("stray text before bad bytes") << file(u"мусор\n"_qs) + "\xFF\n"
                                                     << 3 << u"Строка 3: строка не прочитана («мусор»)."_qs << false;
        QTest::newRow("first of two") << file(u"мусор\nпометка\tХх 1:1\n"_qs) << 3
                                      << u"Строка 3: строка не прочитана («мусор»)."_qs << false;
        // Bytes that only look like UTF-8, in a note.
        const QByteArray before =
            (u"пометка\tИн 3:16\tзаметка\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\tИбо\t"_qs).toUtf8();
        // In turn: two overlong forms, a surrogate, a value above U+10FFFF, a five-byte form, a
        // lead byte with nothing after it and a lone continuation byte. The last entry is a zero
        // byte between letters, which UTF-8 itself allows but the notebook refuses with the same
        // message; its length is given so that the literal isn't cut at the zero.
        const QByteArray bad[] = {
            "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",       "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",
            "\xD0",     "\x80",         QByteArray("a\0b", 3)};
        // The hex form gives every row its own printable name, whatever the bytes are.
        for (const QByteArray &bytes : bad)
            QTest::newRow(("not UTF-8 " + bytes.toHex()).constData()) << Header + good.toUtf8() + before + bytes + '\n'
                                                                      << 3 << u"Строка 3: не текст UTF-8."_qs << false;
        // Three bytes of a four-byte character and then the end of the file, as a write cut off in
        // the middle would leave it.
        QTest::newRow("cut short at the end")
            << Header + good.toUtf8() + before + "\xF0\x9F\x98" << 3 << u"Строка 3: не текст UTF-8."_qs << false;
    }
    // Every width of UTF-8 and a second byte-order mark, read as Qt's decoder reads them.
    void wellFormedUtf8()
    {
        // U+FFFD is in the note on purpose: it is a character one can really type, so finding it
        // in decoded text proves no damage. The U+FEFF at the end must stay too, since a
        // byte-order mark means something at the start of the file alone.
        const QString note = u"a\u00E9\u0416\u2013\uFFFD\U0001F600\U0010FFFF\uFEFF"_qs;
        const QByteArray line =
            (u"пометка\tИн 3:16\tзаметка\t\t2026-12-01T10:00:00Z\t2026-12-01T10:00:00Z\tИбо\t"_qs + note).toUtf8();
        const NotebookRead read = Notebook::parse(Header + line + '\n');
        QVERIFY2(read.ok(), qPrintable(read.message()));
        QCOMPARE(read.notebook.marks.value(0).note, note);
        // A byte-order mark after the first is dropped, as Qt's decoder drops it.
        const NotebookRead twice = Notebook::parse("\xEF\xBB\xBF\xEF\xBB\xBF" + Header + line);
        QVERIFY2(twice.ok(), qPrintable(twice.message()));
        QCOMPARE(twice.notebook.marks.value(0).note, note);
    }
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(QString, message);
        QFETCH(bool, foreign);
        const NotebookRead read = Notebook::parse(bytes);
        QCOMPARE(read.badLine, line);
        QCOMPARE(read.message(), message);
        QCOMPARE(read.foreign, foreign);
        if (!foreign)  // the good lines are read
            QCOMPARE(read.notebook.marks.size(), 1);

        // Opened read-only: nothing is written over it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("damaged.tarvel"));
        writeFile(path, bytes);
        NotebookFile file;
        NotebookRead opened;
        QString error;
        // Opening succeeds even for damaged and foreign files. What is wrong is told through the
        // read result and readOnly(), not through the return value.
        QVERIFY(file.open(path, opened, error));
        QVERIFY(file.readOnly());
        // The added mark makes the notebook differ from the file, so the refusal can't be put down
        // to there being nothing to save.
        Notebook notebook = opened.notebook;
        notebook.marks.append(mark(1, 1, 1, MarkKind::Bookmark));
        QCOMPARE(file.write(notebook, error), NotebookFile::Outcome::Failed);
        QCOMPARE(readFile(path), bytes);
        QVERIFY(!QFile::exists(NotebookFile::backupPath(path)));
    }

    // The previous version beside the file; another program's change merged, nothing lost.
    void backupAndConflict()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("мои.tarvel"));
        NotebookFile first;
        // bind gives the path without reading anything: the file doesn't exist yet, and the first
        // write creates it. With no earlier version there is nothing to back up.
        first.bind(path);
        Notebook mine;
        mine.marks.append(mark(54, 3, 16, MarkKind::Bookmark));
        QString error;
        QCOMPARE(first.write(mine, error), NotebookFile::Outcome::Written);
        QVERIFY(!QFile::exists(NotebookFile::backupPath(path)));
        const QByteArray one = readFile(path);
        mine.marks.append(mark(54, 3, 17, MarkKind::Yellow));
        QCOMPARE(first.write(mine, error), NotebookFile::Outcome::Written);
        QCOMPARE(readFile(NotebookFile::backupPath(path)), one);

        // A second copy of the program (or a sync tool) changes the file.
        NotebookFile second;
        NotebookRead read;
        QVERIFY(second.open(path, read, error));
        Notebook theirs = read.notebook;
        theirs.marks.append(mark(1, 1, 1, MarkKind::Note, QStringLiteral("их заметка")));
        theirs.marks[0].changed = theirs.marks[0].changed.addDays(1);  // the same mark, later
        // The second object read the file after the last write, so for it this is a plain write.
        // The first still knows its own version and will meet a changed file.
        QCOMPARE(second.write(theirs, error), NotebookFile::Outcome::Written);

        mine.marks.append(mark(54, 3, 18, MarkKind::Note, QStringLiteral("моя заметка")));
        int added = 0;
        QCOMPARE(first.write(mine, error, &added), NotebookFile::Outcome::Merged);
        // Just the note on 1:1 is new to this side. The later date on the mark both have is taken
        // over but not counted.
        QCOMPARE(added, 1);
        const NotebookRead merged = Notebook::parse(readFile(path));
        QVERIFY(merged.ok());
        QCOMPARE(merged.notebook.marks.size(), 4);
        // mine held three marks before the write and is compared here with the four in the file,
        // so write also brings the merged marks back into the caller's notebook. Sorting puts both
        // lists in the same order for the comparison.
        std::sort(mine.marks.begin(), mine.marks.end());
        QVERIFY(merged.notebook == mine);
        // The changed date of the mark both had is the later one.
        for (const Mark &m : merged.notebook.marks)
            if (m.verseFrom == 16)
                QCOMPARE(m.changed, mark(54, 3, 16, MarkKind::Bookmark).changed.addDays(1));
        // And the next write is no conflict again.
        QCOMPARE(first.write(mine, error), NotebookFile::Outcome::Written);
    }

    void unwritable()
    {
        QTemporaryDir dir;
        NotebookFile file;
        // The folders on the path don't exist, and write doesn't create them: it fails and fills
        // in the error.
        file.bind(dir.filePath(QStringLiteral("нет/такой/папки.tarvel")));
        Notebook notebook;
        notebook.marks.append(mark(54, 3, 16, MarkKind::Bookmark));
        QString error;
        QCOMPARE(file.write(notebook, error), NotebookFile::Outcome::Failed);
        QVERIFY(!error.isEmpty());
    }

    // Marks against the program's text: first words and positions inside verses.
    void marksOnTheText()
    {
        const int john = FindBookByName(u"Ин").book;
        QCOMPARE(verseFirstWords(john, 3, 16), QStringLiteral("Ибо так возлюбил Бог"));
        QVERIFY(verseFirstWords(john, 3, 99).isEmpty());
        const VerseMap &map = VerseMap::forBook(john);
        const VerseSpan v = map.at(map.find(3, 16));
        Mark m = mark(john, 3, 16, MarkKind::Yellow, {}, 3, 10);
        int start = 0, end = 0;
        QVERIFY(markPositions(m, map, start, end));
        QCOMPARE(start, v.start + 3);
        QCOMPARE(end, v.start + 10);
        m.offsetTo = 100000;  // clamped to the verse
        QVERIFY(markPositions(m, map, start, end));
        QCOMPARE(end, v.end);
        int c = 0, verse = 0, offset = 0;
        // The way back from markPositions: position v.start + 5 must give chapter 3, verse 16 and
        // offset 5 again.
        QVERIFY(anchorAt(map, v.start + 5, c, verse, offset));
        QCOMPARE(std::tuple(c, verse, offset), std::tuple(3, 16, 5));
        // The book has no chapter 30. A mark whose place isn't in the text gives false, not some
        // nearby position.
        m.chapterFrom = m.chapterTo = 30;
        QVERIFY(!markPositions(m, map, start, end));
    }

    // A helper process writes two sets in turn and is killed at random moments: the file
    // always reads whole and holds one of the two sets.
    void killedWhileWriting()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notebook.tarvel"));
        const QString writer = QStringLiteral(TARVEL_WRITER_PATH);
        QVERIFY(QFile::exists(writer));
        QProcess make;
        // With --sets the helper writes its two sets beside the path, as .set0 and .set1, and
        // exits. They are the only contents the file may have later.
        make.start(writer, {path, QStringLiteral("--sets")});
        QVERIFY(make.waitForFinished(30000));
        QCOMPARE(make.exitCode(), 0);
        const QByteArray sets[2] = {readFile(path + QStringLiteral(".set0")), readFile(path + QStringLiteral(".set1"))};
        // A missing set reads as empty bytes, and two equal sets would make the count of outcomes
        // below meaningless, so both are ruled out first.
        QVERIFY(!sets[0].isEmpty() && sets[0] != sets[1]);
        writeFile(path, sets[0]);
        // The fixed seed gives the same delays on every run; where a kill lands still depends on
        // the machine.
        QRandomGenerator random(26);
        int written = 0;
        for (int i = 0; i < 300; ++i) {
            QProcess process;
            process.start(writer, {path});
            QVERIFY(process.waitForStarted());
            // The helper's first output shows that it is up. Without this wait, part of the delay
            // would go into starting the process and many kills would come before any write.
            QVERIFY(process.waitForReadyRead(10000));
            QThread::usleep(random.bounded(0, 60000));
            process.kill();
            // The process must be gone before the file is read, or it could still be changing it.
            QVERIFY(process.waitForFinished(10000));
            const QByteArray bytes = readFile(path);
            QVERIFY2(bytes == sets[0] || bytes == sets[1],
                     qPrintable(QStringLiteral("run %1: %2 bytes").arg(i).arg(bytes.size())));
            QVERIFY(Notebook::parse(bytes).ok());
            // The comparison adds 1 when the file holds the second set. The file is not reset
            // between runs, so each run starts from what the last kill left.
            written += bytes == sets[1];
        }
        // Both outcomes happen: the kills land before, inside and after writes.
        QVERIFY2(written > 20 && written < 280, qPrintable(QString::number(written)));
    }
};

// The test needs no windows, so it runs on the core application object. The .moc file is included
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestNotebook)
#include "tst_notebook.moc"
