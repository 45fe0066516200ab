// Tests that fail instead of hanging. A modal box that opens while a test runs waits for an
// answer; when the test did not expect it, nothing answers, and the suite would sit until
// QtTest's time limit. Once guard() has run, every modal window that opens is checked: one
// the running test has not declared fails that test at once, naming the box by its title and
// text, and is closed, so that the code that opened it returns. A test that expects a box
// declares it together with its answer, which runs once the box is up and must close it; a
// box that its answer leaves open (a check in it failed, or it forgot) is closed as well, and
// the test fails naming it.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ModalBoxes {

using Answer = std::function<void(QWidget *box)>;

// Watches the modal windows of the application from now on; once per program is enough.
void guard();

// The next modal window to open in the running test function (data row included) is the
// test's own, answered by `answer`. Declarations left over when the test ends lapse.
void expect(Answer answer);

// Every modal window that opens while this object lives is the test's own, answered by
// `answer`; declarations made with expect() go first.
class Answering
{
public:
    explicit Answering(Answer answer);
    ~Answering();
    Answering(const Answering &) = delete;
    Answering &operator=(const Answering &) = delete;

private:
    int m_id;
};

// The box as a failure names it: its title in quotation marks, a message box's text, and its class.
QString describe(const QWidget *box);

}  // namespace ModalBoxes
