// TLabelFlash: a text label that works as a link to a mail address or a web site. It
// lights up while the pointer is over it and hands its address to the desktop on a click,
// or on Enter or Space once Tab has reached it; screen readers see it as a link.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

#include <functional>

class TLabelFlash;
class LabelFlashAccessible;

// State shared by every link label of the program: a click on any one of them changes how
// all of them answer the pointer from then on.
namespace LabelFlash {
// Set by a click on any link label that may open its address; cleared whenever a link label
// is constructed.
extern bool LinkClicked;
// The text colour the link label last entered by the pointer had at that moment.
extern QColor SavedColor;
// Hands a target ("mailto:..." or "http://www....") to the desktop. Replaceable, so that
// tests can watch the targets without starting a mail program or a browser.
extern std::function<void(const QString &target)> OpenTarget;
// The colour a label's text is drawn in, from its own colour and its background's: the
// program maps the designed colours so that they read in every look. The labels' colours
// themselves stay as designed. None: drawn as they are.
extern std::function<QColor(const QColor &text, const QColor &background)> ShownColor;
// What OpenTarget holds at program start: QDesktopServices::openUrl, result not examined.
void openWithDesktop(const QString &target);
} // namespace LabelFlash

class TLabelFlash : public QLabel
{
    Q_OBJECT
    // The four settings are plain fields: changing one has no immediate effect and is
    // consulted only at the next pointer entry, pointer exit or click.
    Q_PROPERTY(TAddress KindOfAddr MEMBER KindOfAddr)
    Q_PROPERTY(bool AllowExecute MEMBER AllowExecute)
    Q_PROPERTY(QColor ColorFlash MEMBER ColorFlash)
    Q_PROPERTY(QColor ColorAfterFlash MEMBER ColorAfterFlash)
public:
    enum TAddress : quint8 { Mail, Site };
    Q_ENUM(TAddress)

    explicit TLabelFlash(QWidget *parent = nullptr);

    // What the caption holds, and so the prefix of the link target.
    TAddress KindOfAddr = Mail;
    // When false the label is a plain label: no highlight, no cursor change, no link.
    bool AllowExecute = true;
    // Text colour while the pointer is over the label, as long as no link label was clicked.
    QColor ColorFlash = QColor(0, 128, 0);
    // Text colour of a clicked label, and of any link label entered after a click.
    QColor ColorAfterFlash = QColor(0, 0, 0);

    // The address a click opens: "mailto:" or "http://www." followed by the caption as it is.
    QString target() const;

signals:
    // A click on a label that may open its address, just before the address is opened.
    void clicked();

protected:
    virtual void click();
    void enterEvent(QEnterEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class LabelFlashAccessible;  // its press action is a click

    QColor textColor() const;
    void setTextColor(const QColor &color);
    void setBold(bool bold);

    bool m_leftPressed = false;
};
