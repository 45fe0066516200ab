// SlavonicText: the Church Slavonic text (the Elizabeth Bible, in civil script) of one book
// of the catalogue, numbered as the Synodal text is: its plain text, what of it is shown
// as a title or raised, and its verse map. The build makes it from the edition's export
// (tarvel-slavonic) and embeds it compressed, one entry per book; the program unpacks a
// book when it is first asked for.
#pragma once

#include "VerseMap.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

class SlavonicText
{
public:
    // A stretch of the text shown otherwise than as plain text.
    struct Mark
    {
        enum Kind { Title = 1, Raised = 2, Italic = 3 };
        int kind;
        int start;
        int end;
    };

    // The text of book n (1..77), unpacked from the program's resources; kept for the run.
    // A book the resources do not hold (or hold damaged) is an empty text: hasText() false.
    static const SlavonicText &forBook(int book);

    // The paragraphs of the book (titles, prefaces, then one verse a paragraph, each with
    // the titles that open it), separated by U+2029. A verse's span in the map is its text
    // alone, without a number; a verse the edition lacks is an empty span.
    const QString &text() const { return m_text; }
    const QList<Mark> &marks() const { return m_marks; }
    const VerseMap &map() const { return m_map; }

    // False for a book the edition does not contain (every verse empty) or does not have.
    bool hasText() const { return m_hasText; }
    // The text of the verse at map index i, empty where the edition lacks it.
    QStringView verseText(int i) const;

    // The catalogue's code of a book under the edition's English name ("I Samuel": "1ca"),
    // empty for a name it does not use. The Prayer of Manasses is 2 Paralipomenon's, whose
    // chapter 37 it is.
    static QString codeOfEditionBook(QStringView name);

    // The stored form of a book: what the build embeds (compressed).
    static QByteArray store(const QString &text, const QList<Mark> &marks, const std::vector<int> &chapterStarts,
                            const std::vector<int> &chapterFirst, const std::vector<VerseSpan> &verses);
    // A text over a stored form; an empty text when the bytes are no such form.
    static SlavonicText fromStored(const QByteArray &stored);

    SlavonicText() = default;
    SlavonicText(const SlavonicText &other) { *this = other; }
    SlavonicText &operator=(const SlavonicText &other);

private:
    QByteArray m_mapBytes;  // the stored verse map, which m_map reads in place
    QString m_text;
    QList<Mark> m_marks;
    VerseMap m_map;
    bool m_hasText = false;
};
