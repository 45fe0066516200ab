// The About dialog: its frame, the links' placement, and the handlers that keep the whole
// text selected and close the dialog.
#include "About.h"

#include "LabelFlash.h"
#include "ui_TForm3.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace {
// The link labels end at this x, whatever width their captions take in the current font.
constexpr int LinksRightEdge = 205;
// The designed client height and the memo's height in it; a screen too low for the
// dialog takes its height from the memo, which scrolls.
constexpr int DesignedHeight = 332;
constexpr int DesignedMemoHeight = 263;
constexpr int SmallestMemoHeight = 40;
} // namespace

TForm3::TForm3(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm3>())
{
    ui->setupUi(this);
    Panel1 = ui->Panel1;
    Memo1 = ui->Memo1;
    LabelFlash1 = ui->LabelFlash1;
    Button1 = ui->Button1;
    LabelFlash2 = ui->LabelFlash2;

    // A fixed dialog frame with the close box only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    // Where the dialog opens on the screen, the same place every time, not centred: uic
    // applies only the size of a top-level design, so the position is a design property.
    move(property("designedPosition").toPoint());

    // The text sits on the dialog's face colour and breaks lines only between words. Its
    // lines were broken by hand to fit the memo; the narrow margin of a plain edit box keeps
    // them whole.
    matchMemoToFace();
    Memo1->setWordWrapMode(QTextOption::WordWrap);
    Memo1->document()->setDocumentMargin(2);
    Memo1->viewport()->installEventFilter(this);

    placeLinks();
    Button1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
}

TForm3::~TForm3() = default;

void TForm3::FormShow(QObject *)
{
    Memo1->selectAll();
}

void TForm3::Memo1Click(QObject *)
{
    Memo1->selectAll();
}

void TForm3::Button1Click(QObject *)
{
    // Being modal, the dialog closes with the cancel result and is only hidden.
    close();
}

void TForm3::placeLinks()
{
    // Each link fits its caption in the face the font system found for it, and the two keep
    // their right edges together.
    for (TLabelFlash *link : {LabelFlash1, LabelFlash2}) {
        link->adjustSize();
        link->move(LinksRightEdge - link->width(), link->y());
    }
}

void TForm3::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Again on every showing: font substitutes registered after construction change the widths.
    placeLinks();
    FormShow(this);
}

void TForm3::keyPressEvent(QKeyEvent *event)
{
    // Escape is "Закрыть".
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Button1Click(Button1);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm3::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Everything below the memo keeps its distance from the bottom edge.
    Panel1->resize(size());
    const int memoHeight =
        std::clamp(DesignedMemoHeight - (DesignedHeight - height()), SmallestMemoHeight, DesignedMemoHeight);
    const int moveBy = memoHeight - Memo1->height();
    if (moveBy == 0)
        return;
    Memo1->resize(Memo1->width(), memoHeight);
    for (QWidget *below : {static_cast<QWidget *>(LabelFlash1), static_cast<QWidget *>(LabelFlash2),
                           static_cast<QWidget *>(Button1)})
        below->move(below->x(), below->y() + moveBy);
}

void TForm3::matchMemoToFace()
{
    QPalette memoPalette = Memo1->palette();
    memoPalette.setBrush(QPalette::Base, palette().brush(QPalette::Window));
    Memo1->setPalette(memoPalette);
}

void TForm3::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Another look: the memo follows the new face colour.
    if (event->type() == QEvent::PaletteChange)
        matchMemoToFace();
    // The box is modal: minimised, it would leave the main window blocked with nothing to
    // answer on the screen. It comes back at once.
    if (event->type() == QEvent::WindowStateChange && isVisible() && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                setWindowState(windowState() & ~Qt::WindowMinimized);
        });
}

bool TForm3::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the focused "Закрыть" presses it, as Space does.
    if (watched == Button1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1->click();
            return true;
        }
    }
    if (watched != Memo1->viewport() || m_forwardingRelease)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_memoPressed = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && std::exchange(m_memoPressed, false)) {
            // The memo's own handling of the release can collapse the selection to the
            // caret, so it runs first and the click follows it.
            {
                const QScopedValueRollback forwarding(m_forwardingRelease, true);
                QCoreApplication::sendEvent(watched, event);
            }
            if (Memo1->viewport()->rect().contains(mouse->position().toPoint()))
                Memo1Click(Memo1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
