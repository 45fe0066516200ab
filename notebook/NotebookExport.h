// NotebookExport: the notebook's marks as a source of "Печать и экспорт" ("Пометки
// тетради"): each mark with its verses and its note, in the notebook's order.
#pragma once

#include "ExportText.h"

class NotebookSession;

class NotebookExport : public ExportSource
{
public:
    explicit NotebookExport(const NotebookSession *session) : m_session(session) {}

    QString name() const override;
    // While the notebook has a mark found in the text.
    bool available() const override;
    // Titled with the notebook's file name, or "Пометки тетради" before it has one.
    ExportText text() const override;

private:
    const NotebookSession *m_session;
};
