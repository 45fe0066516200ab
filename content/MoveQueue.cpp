// The moves of the main window, one at a time.
#include "MoveQueue.h"

#include <algorithm>

bool MoveQueue::request(Kind kind, Action move, Span span)
{
    if (m_depth > 0) {
        if (kind == Kind::Open) {
            m_waiting.clear();
        } else if (std::count_if(m_waiting.begin(), m_waiting.end(),
                                 [](const Waiting &w) { return w.kind != Kind::Open; })
                   >= MaxWaitingSteps) {
            return false;
        }
        m_waiting.push_back({kind, std::move(move), span});
        return true;
    }
    carryOut(move, span);
    carryOutWaiting();
    return true;
}

void MoveQueue::hold(const Action &work)
{
    if (m_depth > 0) {
        work();
        return;
    }
    carryOut(work, Span::Whole);
    carryOutWaiting();
}

void MoveQueue::carryOut(const Action &move, Span span)
{
    // A Parts move runs outside: only what it holds keeps other moves waiting.
    const int counted = span == Span::Whole ? 1 : 0;
    m_depth += counted;
    try {
        move();
    } catch (...) {
        m_depth -= counted;
        if (m_depth == 0)
            m_waiting.clear();
        throw;
    }
    m_depth -= counted;
}

void MoveQueue::carryOutWaiting()
{
    // A Parts move carried out here carries out, at the end of each load it holds, what came
    // during it; the loop goes on with whatever is left after it.
    while (m_depth == 0 && !m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        carryOut(next.move, next.span);
    }
}
