// CrossRefModel: the rows of the pane "Параллельные места" for one verse, most voted first:
// each row's short reference ("Рим 5:8", "1 Ин 4:9–10") and the start of its text, made
// when a view first asks for the row.
#pragma once

#include "CrossReferences.h"

#include <QAbstractListModel>

#include <vector>

class CrossRefModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ReferenceRole = Qt::UserRole + 1,  // "Рим 5:8"
        VerseTextRole,                     // the verses' text without their numbers
        ShownTextRole,                     // its start, as much as a row's line shows
    };

    explicit CrossRefModel(QObject *parent = nullptr);

    // Shows the references of verse `index` of book; book 0 shows nothing. The same verse
    // again changes nothing.
    void setVerse(int book, int index);
    int book() const { return m_book; }
    int verseIndex() const { return m_index; }

    // What the data says of the verse, and the header: "Параллельные места к Ин 3:16 — 44",
    // or for a verse the data does not cover its one line.
    CrossReferences::Coverage coverage() const { return m_lookup.coverage; }
    QString header() const;

    // The characters of a row's text its line shows at most (the pane sets what its width
    // holds): laying out a long text only to cut it would slow every move of the caret.
    void setShownLength(int characters);

    const Reference &reference(int row) const { return m_lookup.references[row]; }
    // The rows as copied: "reference<TAB>text", one a line, in the order given.
    QString copyText(const QList<int> &rows) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const QString &textOf(int row) const;
    const QString &referenceOf(int row) const;

    int m_book = 0, m_index = -1;
    QString m_verse;  // "Ин 3:16"
    CrossReferences::Lookup m_lookup;
    mutable std::vector<QString> m_texts;       // made on first use
    mutable std::vector<QString> m_references;  // "Рим 5:8", made on first use
    int m_shownLength = 80;
};
