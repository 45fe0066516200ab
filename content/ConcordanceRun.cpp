// The concordance's query on a thread: the job it shares with the asking thread, the
// wait for a quick answer and the hand-over of a late one.
#include "ConcordanceRun.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

struct ConcordanceRun::Job
{
    const ConcordanceCorpus *corpus = nullptr;
    ConcordanceQuery query;
    ConcordanceOptions options;
    std::vector<ConcordancePlace> scope;
    std::atomic<bool> stop{false};

    std::mutex lock;
    std::condition_variable ended;
    bool done = false;  // under lock
    ConcordanceResult result;
};

ConcordanceRun::ConcordanceRun(QObject *parent) : QObject(parent) {}

ConcordanceRun::~ConcordanceRun()
{
    stop();
}

bool ConcordanceRun::start(const ConcordanceCorpus &corpus, ConcordanceQuery query, const ConcordanceOptions &options,
                           int waitMs, std::vector<ConcordancePlace> scope)
{
    stop();
    const int last = options.lastBook > 0 ? std::min(options.lastBook, corpus.bookCount()) : corpus.bookCount();
    corpus.prepare(options.firstBook, last);
    auto job = std::make_shared<Job>();
    job->corpus = &corpus;
    job->query = std::move(query);
    job->options = options;
    job->scope = std::move(scope);
    m_job = job;
    m_thread = std::thread([this, job] {
        ConcordanceResult result = searchQuery(*job->corpus, job->query, job->options, job->scope, &job->stop);
        {
            const std::lock_guard<std::mutex> locked(job->lock);
            job->result = std::move(result);
            job->done = true;
        }
        job->ended.notify_all();
        // Handed over on the asking thread, unless that thread has taken it or moved on to
        // another query meanwhile; `this` outlives the thread (its destructor joins it).
        QMetaObject::invokeMethod(
            this,
            [this, job] {
                if (m_job == job)
                    end();
            },
            Qt::QueuedConnection);
    });
    std::unique_lock<std::mutex> locked(job->lock);
    if (!job->ended.wait_for(locked, std::chrono::milliseconds(waitMs), [&] { return job->done; }))
        return false;
    locked.unlock();
    m_thread.join();
    m_result = std::move(job->result);
    m_job.reset();
    return true;
}

void ConcordanceRun::end()
{
    m_thread.join();
    m_result = std::move(m_job->result);
    m_job.reset();
    emit finished();
}

void ConcordanceRun::stop()
{
    if (m_job)
        m_job->stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_job.reset();
}

bool ConcordanceRun::running() const
{
    return m_job != nullptr;
}

ConcordanceResult ConcordanceRun::takeResult()
{
    return std::move(m_result);
}
