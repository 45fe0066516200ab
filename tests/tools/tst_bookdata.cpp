// The book data embedded in the programs against the build's files it is packed from: every
// file the resource lists (build/bookdata/books.qrc), under every kind, holds the same bytes
// inside the program as in the build folder, which the test bookdata_current holds to what
// each step makes now.
#include <QFile>
#include <QRegularExpression>
#include <QResource>
#include <QTest>

class TestBookData : public QObject
{
    Q_OBJECT
private slots:
    void everyEmbeddedFileIsTheBuildsFile()
    {
        QFile list(QStringLiteral(TARVEL_BINARY_DIR "/bookdata/books.qrc"));
        QVERIFY2(list.open(QIODevice::ReadOnly), qPrintable(list.fileName()));
        const QString qrc = QString::fromUtf8(list.readAll());
        static const QRegularExpression part(QStringLiteral("<qresource prefix=\"/([^\"]+)\">(.*?)</qresource>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression entry(QStringLiteral("<file alias=\"([^\"]+)\">([^<]+)</file>"));
        QStringList kinds, differ;
        int files = 0;
        for (auto k = part.globalMatch(qrc); k.hasNext();) {
            const QRegularExpressionMatch kind = k.next();
            kinds << kind.captured(1);
            for (auto e = entry.globalMatch(kind.captured(2)); e.hasNext();) {
                const QRegularExpressionMatch file = e.next();
                const QResource embedded(QStringLiteral(":/") + kind.captured(1) + u'/' + file.captured(1));
                QVERIFY2(embedded.isValid(), qPrintable(embedded.fileName()));
                QCOMPARE(embedded.compressionAlgorithm(), QResource::NoCompression);
                QFile built(file.captured(2));
                QVERIFY2(built.open(QIODevice::ReadOnly), qPrintable(built.fileName()));
                const QByteArray bytes = built.readAll();
                if (QByteArrayView(reinterpret_cast<const char *>(embedded.data()), embedded.size()) != bytes)
                    differ << embedded.fileName();
                ++files;
            }
        }
        QVERIFY2(kinds.contains(QStringLiteral("books")) && kinds.contains(QStringLiteral("wordforms")),
                 qPrintable(kinds.join(u' ')));
        QVERIFY(files > 77 * 4);
        QVERIFY2(differ.isEmpty(),
                 qPrintable(QStringLiteral("stale inside the program: ") + differ.mid(0, 10).join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestBookData)
#include "tst_bookdata.moc"
