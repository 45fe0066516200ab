// WordForms: which words of the text are forms of one another. Made at build time
// (tools/wordforms) from the Russian Snowball stemmer and a dictionary's stems, stored in
// the program's resources and read in place: every distinct folded word of the text with
// the groups it belongs to, and each group's words. A word that is not in the text is
// stemmed at run time and matched through the group of its stem.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <utility>
#include <vector>

class WordForms
{
public:
    // No words: every word is only itself.
    WordForms() = default;
    // Reads the table in place; `data` must outlive the object. Data that is not a whole
    // table leaves the object empty.
    explicit WordForms(QByteArrayView data);
    // Not over a temporary: the table would be read after its bytes are gone.
    explicit WordForms(QByteArray &&) = delete;

    // The table stored with the program (":/wordforms/forms"), or an empty one.
    static const WordForms &bible();

    // One word of the text with the names of its groups, and one stem with its group. A
    // word is found by the words of its groups and finds them; it is found by the words of
    // the groups it is `listedIn` as well, but does not find them (есть, a form of быть and a
    // verb of its own, is found by быть without bringing был, будет).
    struct Entry
    {
        QByteArray word;
        std::vector<QByteArray> groups;
        std::vector<QByteArray> listedIn = {};
    };
    struct Stem
    {
        QByteArray stem;
        QByteArray group;
    };
    // The stored table for these words and stems (folded bytes throughout).
    static QByteArray build(std::vector<Entry> words, std::vector<Stem> stems);

    // The forms of the folded word `word`: every word of the text that shares a group with
    // it; for a word not in the text, the words of the group of its Snowball stem. The
    // word itself is always among them. Appended to `forms`, in no particular order.
    void formsOf(QByteArrayView word, std::vector<QByteArrayView> &forms) const;

    int wordCount() const { return m_words; }

    // The Snowball stem of a folded Russian word, folded ("любовь" -> "любов").
    static QByteArray stem(QByteArrayView word);

private:
    quint32 at(quint32 table, quint32 i) const;
    QByteArrayView poolString(quint32 table, quint32 i) const;
    int findWord(QByteArrayView word) const;
    int findStem(QByteArrayView stem) const;
    void appendGroup(quint32 group, std::vector<QByteArrayView> &forms) const;

    QByteArrayView m_data;
    int m_words = 0;
    quint32 m_groups = 0, m_stems = 0;
    quint32 m_wordOff = 0, m_wordGroupOff = 0, m_refs = 0, m_groupWordOff = 0, m_groupWords = 0, m_stemOff = 0,
            m_stemGroup = 0, m_pool = 0, m_poolSize = 0;
};
