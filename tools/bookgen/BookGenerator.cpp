// Placeholder until the generator is written.
#include "BookGenerator.h"

#include "Catalogue.h"

#include <QDir>
#include <QFile>

std::vector<BookDocument> BookGenerator::generateAll(const QString &, const QString &)
{
    std::vector<BookDocument> docs;
    for (int i = 0; i < BookCount; ++i)
        docs.push_back({QString::fromLatin1(BookCodes[i]).toUpper(), QByteArray("{\\rtf1 placeholder\\par}")});
    return docs;
}

void BookGenerator::writeAll(const QString &sourceDir, const QString &sumsFile, const QString &outDir)
{
    QDir().mkpath(outDir);
    for (const BookDocument &doc : generateAll(sourceDir, sumsFile)) {
        QFile file(outDir + u'/' + doc.name);
        if (!file.open(QIODevice::WriteOnly) || file.write(doc.document) != doc.document.size())
            throw BookGenError(QStringLiteral("cannot write %1").arg(file.fileName()));
    }
}
