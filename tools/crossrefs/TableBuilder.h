// TableBuilder: the cross references of the data, renumbered to this text, in both
// directions, as the table the program reads in place (content/CrossReferences.h gives
// its layout).
#pragma once

#include "Renumbering.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

struct CrossRefBuild
{
    QByteArray table;
    int rows = 0;                // rows of the data
    int mapped = 0;              // rows whose verses all exist here
    int leftOut = 0;             // mapped rows with votes <= 0, not in the table
    int cut = 0;                 // ranges shortened where their end lies elsewhere here
    int entries = 0;             // entries of the table, both directions, merged
    QMap<QString, int> dropped;  // reason -> rows
    QStringList droppedRows;     // the first few rows dropped, for the report

    int droppedCount() const;
    // The lines the build writes as its report.
    QString report(const Renumbering::Check &check) const;
};

// One book of this text as the table needs it: its verses in text order and the index of
// chapter:verse among them (-1 when it has none).
struct SynodalBook
{
    int verses = 0;
    std::function<int(int chapter, int verse)> find;
    std::function<int(int chapter)> chapterVerses;  // the verses of a chapter, 0 for none
};

// Reads the data (the header line, then "From<TAB>To<TAB>Votes" rows), maps every row, and
// builds the table over the books of this text (1..77, in order). Throws
// std::runtime_error when the books have more verses than the table can address.
CrossRefBuild BuildCrossRefTable(const Renumbering &renumbering, const KjvCounts &counts, const QByteArray &data,
                                 const std::vector<SynodalBook> &books);
