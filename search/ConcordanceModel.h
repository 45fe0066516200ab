// ConcordanceModel: the concordance's result rows, one per verse, for a list view that
// paints only the rows on screen; optionally only one book's rows. Each row gives its
// short reference, the verse's text as shown and the places of the matching words in it.
#pragma once

#include "Concordance.h"

#include <QAbstractListModel>

#include <functional>

class ConcordanceModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ReferenceRole = Qt::UserRole + 1,  // "Ин 3:16"
        VerseTextRole,                     // the verse without its number
        MatchesRole,                       // QList<QPoint>: [x, y) of the matches in that text
        BookRole,                          // the book's number
    };

    explicit ConcordanceModel(QObject *parent = nullptr);

    // The short reference of a verse ("Ин 3:16").
    using ReferenceText = std::function<QString(int book, int chapter, int verse)>;
    void setReferenceText(ReferenceText reference) { m_reference = std::move(reference); }

    void setResult(const ConcordanceCorpus *corpus, ConcordanceResult result);
    const ConcordanceResult &result() const { return m_result; }
    // Shows only the rows of `book`, or all with 0.
    void setBookFilter(int book);
    int bookFilter() const { return m_book; }

    // The hit of a row, and where its matching words are: the first match's start and
    // the last one's end, in text positions of the book.
    const ConcordanceHit &hit(int row) const;
    std::pair<int, int> matchSpan(int row) const;

    // The rows as copied, one a line, in the order given: each verse's text and its
    // reference, as "Копировать со ссылкой" copies a verse ("… жизнь вечную. (Ин 3:16)").
    QString copyText(const QList<int> &rows) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const ConcordanceCorpus *m_corpus = nullptr;
    ConcordanceResult m_result;
    ReferenceText m_reference;
    int m_book = 0;
    int m_first = 0, m_count = 0;  // the rows shown: a run of the result's verses
};
