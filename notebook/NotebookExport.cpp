// The notebook's marks offered to the export.
#include "NotebookExport.h"

#include "BibleCorpus.h"
#include "NotebookSession.h"

#include <QFileInfo>

#include <algorithm>

// Hands the session's marks to the export, read anew at each call, so nothing here has to follow
// the notebook's changes.
QString NotebookExport::name() const
{
    return QStringLiteral("Пометки тетради");
}

bool NotebookExport::available() const
{
    const QList<Mark> &marks = m_session->notebook().marks;
    return std::any_of(marks.begin(), marks.end(), [](const Mark &mark) { return !mark.notFound; });
}

ExportText NotebookExport::text() const
{
    const QString path = m_session->filePath();
    // completeBaseName drops only the last suffix: "псалмы.1.tarvel" gives the title "Тетрадь
    // «псалмы.1»".
    const QString title = path.isEmpty() ? name()
                                         : QStringLiteral("Тетрадь «%1»").arg(QFileInfo(path).completeBaseName());
    return Export::marks(BibleCorpus::instance(), m_session->notebook().marks, title);
}
