// ConcordanceRun: the concordance's query run on a thread of its own, one at a time, so
// that the window that asked stays answering: a new query or stop() ends the one before
// within a moment, and the result comes back on the asking thread.
#pragma once

#include "Concordance.h"
#include "ConcordanceSearch.h"

#include <QObject>

#include <memory>
#include <thread>

class ConcordanceRun : public QObject
{
    Q_OBJECT
public:
    explicit ConcordanceRun(QObject *parent = nullptr);
    // Stops a query still running and waits for its thread.
    ~ConcordanceRun() override;

    // Starts the query, stopping the one before, and waits up to `waitMs` for it: true
    // when it ended by then (its result is ready and no finished() follows for it). The
    // corpus is prepared on the calling thread first and must outlive the run.
    // `scope`, when not empty, are the places the query is searched in (searchQuery).
    bool start(const ConcordanceCorpus &corpus, ConcordanceQuery query, const ConcordanceOptions &options, int waitMs,
               std::vector<ConcordancePlace> scope = {});
    // Ends the query still running, if any; no finished() follows for it.
    void stop();
    bool running() const;
    // The result of the query that ended last (moved out).
    ConcordanceResult takeResult();

signals:
    // The query started last has ended, after start() returned false.
    void finished();

private:
    struct Job;
    void end();

    std::shared_ptr<Job> m_job;
    std::thread m_thread;
    ConcordanceResult m_result;
};
