// The labelled edit box: size rules, focus hand-over and the box's own key events.
#include "GBEdit.h"

#include "RussianText.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QResizeEvent>
#include <QToolTip>

namespace {
constexpr int DefaultWidth = 121;
constexpr int MinimumWidth = 70;
constexpr int FixedHeight = 42;
constexpr int EditLeft = 5;
constexpr int EditTop = 13;
constexpr int EditMargin = 10;  // the edit line is this much narrower than the box
constexpr int EditBottomMargin = 3;  // the frame's lower edge below the edit line
} // namespace

TGBEdit::TGBEdit(QWidget *parent) : QGroupBox(parent), m_edit(new QLineEdit(this))
{
    resize(DefaultWidth, FixedHeight);
    // The edit line keeps its own default size until the box is first resized.
    m_edit->move(EditLeft, EditTop);
    m_edit->installEventFilter(this);
    // A paste or a key beyond the most the edit line keeps.
    connect(m_edit, &QLineEdit::inputRejected, this, &TGBEdit::tellTextCut);
    // Focusing the box, from code or with Tab, puts the caret into the edit line.
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
}

TGBEdit::~TGBEdit() = default;

QString TGBEdit::text() const { return m_edit->text(); }

void TGBEdit::setText(const QString &text)
{
    m_edit->setText(text);
    if (text.size() > m_edit->maxLength())
        tellTextCut();
}

void TGBEdit::setMaxLength(int length)
{
    m_edit->setMaxLength(length);
}

int TGBEdit::maxLength() const
{
    return m_edit->maxLength();
}

QString TGBEdit::cutNotice() const
{
    // "не больше 1 знака, 2 знаков, 5 знаков"
    return QStringLiteral("Поле вмещает не больше %1: остальной текст в него не вошёл.")
        .arg(RussianText::count(m_edit->maxLength(), u"знака", u"знаков", u"знаков"));
}

void TGBEdit::tellTextCut()
{
    // Only where the text was cut: a key refused at the limit says the same.
    if (m_edit->text().size() < m_edit->maxLength())
        return;
    QToolTip::showText(m_edit->mapToGlobal(QPoint(0, m_edit->height())), cutNotice(), m_edit);
}

QSize TGBEdit::sizeHint() const { return {DefaultWidth, fixedHeight()}; }

QSize TGBEdit::minimumSizeHint() const { return {MinimumWidth, fixedHeight()}; }

int TGBEdit::fixedHeight() const
{
    // The designed 42 holds while the edit line fits; a font too large for it makes the
    // box higher rather than cut the line off at the frame.
    return qMax(FixedHeight, EditTop + m_edit->sizeHint().height() + EditBottomMargin);
}

void TGBEdit::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitToRules();
}

void TGBEdit::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    fitToRules();
}

void TGBEdit::fitToRules()
{
    const QSize wanted(qMax(width(), MinimumWidth), fixedHeight());
    // The corrected size obeys both rules, so a nested resize event changes nothing more.
    // A box not yet shown gets no nested event, hence the edit line is fitted here too.
    if (wanted != size())
        resize(wanted);
    m_edit->resize(width() - EditMargin, m_edit->sizeHint().height());
}

bool TGBEdit::isNullCharEvent(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_unknown && key->text() == QString(QChar(0));
}

void TGBEdit::keyPressEvent(QKeyEvent *event)
{
    // The queued character 0 ends here: it never raises OnKeyPress and nothing above the
    // box sees it.
    if (isNullCharEvent(event)) {
        event->accept();
        return;
    }
    QGroupBox::keyPressEvent(event);
}

bool TGBEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress && !m_forwarding)
        return editLineKeyPress(static_cast<QKeyEvent *>(event));
    return QGroupBox::eventFilter(watched, event);
}

// One key event of the edit line carries both the key down and the characters it typed.
// Returns true when the edit line is to ignore the event.
bool TGBEdit::editLineKeyPress(QKeyEvent *event)
{
    // Queued, not sent: the box receives it once control is back in the event loop. Its key
    // is "unknown", never 0: a key press sent by the program is first tried as a shortcut,
    // and key 0 makes an empty key sequence, which would count as the start of every
    // shortcut of the window and swallow the next key pressed anywhere.
    QCoreApplication::postEvent(this,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0))));

    int key = event->key();
    if (OnKeyDown)
        OnKeyDown(this, key, event->modifiers());
    if (key == 0)
        return true;

    const QString typed = event->text();
    QString kept = typed;
    if (OnKeyPress && !typed.isEmpty()) {
        kept.clear();
        for (QChar ch : typed) {
            OnKeyPress(this, ch);
            if (!ch.isNull())
                kept += ch;
        }
        if (kept.isEmpty())
            return true;
    }
    if (kept == typed && key == event->key())
        return false;

    // A handler changed the key or the character: the edit line gets the changed one.
    QKeyEvent changed(QEvent::KeyPress, key, event->modifiers(), kept, event->isAutoRepeat(), event->count());
    m_forwarding = true;
    QCoreApplication::sendEvent(m_edit, &changed);
    m_forwarding = false;
    return true;
}
