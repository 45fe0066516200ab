// MoveQueue: the one way a move that loads a book into the main window is carried out (an
// opening from the tree, a reference, a row of results, a press of the find dialog's
// "Найти", a step back or forward in the history), so that no move runs inside another's
// load. A load lets pending events through, and a key or a click handled there may ask for
// another move: that move waits until the one under way has ended, and is carried out then.
// Of the moves that wait the last one wins, but steps in the history queue up in order (up to
// a bound) and each is carried out once.
#pragma once

#include <deque>
#include <functional>

class MoveQueue
{
public:
    enum class Kind {
        Open,     // to a place chosen anew: the tree, a reference, a search, a row of results
        Back,     // a step back in the history
        Forward,  // a step forward in the history
    };
    // How much of a move counts as its load: all of it, or only the parts it runs through
    // hold(). A press of "Найти" is of the second kind: between the books it passes it lets
    // events through, and a move handled there is carried out at once, ending the search.
    enum class Span { Whole, Parts };
    using Action = std::function<void()>;

    // History steps waiting at one time; those asked for beyond it are dropped.
    static constexpr int MaxWaitingSteps = 16;

    // Carries the move out at once when none is under way, and then every move that came
    // meanwhile, in turn. While one is under way the move waits instead: an Open move
    // replaces all that wait, a step goes after them (dropped when MaxWaitingSteps wait
    // already). False when it was dropped. A failing move's error goes on to the caller,
    // and the moves waiting for it are forgotten.
    bool request(Kind kind, Action move, Span span = Span::Whole);
    // Runs `work` as a load of a move under way (a Parts move's load, or a step of its own):
    // moves asked for meanwhile wait until it is done, and are carried out then.
    void hold(const Action &work);

    // True while a move, or work held, is under way: a move asked for now would wait.
    bool isBusy() const { return m_depth > 0; }
    // How many moves wait.
    int waiting() const { return int(m_waiting.size()); }
    // Forgets the moves that wait (the window closes).
    void clear() { m_waiting.clear(); }

private:
    struct Waiting
    {
        Kind kind;
        Action move;
        Span span;
    };
    void carryOut(const Action &move, Span span);
    void carryOutWaiting();

    int m_depth = 0;
    std::deque<Waiting> m_waiting;  // at most one Open move, first, then the steps
};
