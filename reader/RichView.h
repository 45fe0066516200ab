// RichView: the read-only rich text view that shows a book. It offers, call by call,
// what loading and searching rely on: whole-content loads from a stream, caret and
// selection in text positions, the selected and whole text, and forward find.
#pragma once

#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <memory>

class QIODevice;
class QKeyEvent;

class RichView : public QTextEdit
{
    Q_OBJECT
public:
    enum FindOption {
        WholeWord = 0x1,
        MatchCase = 0x2,
        SelectFoundText = 0x4,
    };
    Q_DECLARE_FLAGS(FindOptions, FindOption)

    explicit RichView(QWidget *parent = nullptr);
    ~RichView() override;

    // Replaces the whole content (formatting, selection and scroll position included)
    // with the RTF document read from the stream. Afterwards nothing is selected, the
    // caret is at 0 and in view. Throws StreamLoadError and keeps the previous content
    // when the stream cannot be read.
    void loadFromStream(QIODevice &stream);

    // Text positions: index of a character in the plain text, as cursor positions count.
    int selStart() const;
    void setSelStart(int position);  // drops the selection, caret at position, no scrolling
    int selLength() const;
    void setSelLength(int count);    // selects from selStart over count, caret scrolled into view
    QString selText() const;         // the selected characters, empty when nothing is selected
    int textLength() const;          // the length of the whole plain text

    // Searches forward for text between start and start + abs(length); returns the
    // position of the first match or -1. Never wraps; -1 when start lies past the end.
    int findText(const QString &text, int start, int length, FindOptions options);

    // A typed character, before the view acts on it; set it to 0 to discard it.
    std::function<void(QObject *sender, QChar &key)> OnKeyPress;
    // Every button press, after the view has handled the press itself; x and y are in
    // the view's client coordinates.
    std::function<void(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>
        OnMouseDown;
    // The Menu key or Shift+F10, which ask for the pop-up menu from the keyboard; x and y
    // are the caret's point (below it, kept inside the view) in client coordinates.
    std::function<void(QObject *sender, int x, int y)> OnContextPopup;

    // Text size, the view's own: the whole text scales in steps of about 10 % between
    // MinZoomPercent and MaxZoomPercent and keeps its size for the books loaded next.
    // Nothing of it is stored; the documents keep their own sizes underneath.
    static constexpr int MinZoomPercent = 50;
    static constexpr int MaxZoomPercent = 400;
    int zoomPercent() const;
    void zoomIn();
    void zoomOut();
    void resetZoom();
    // Ctrl with plus, equal, minus or 0 (main keyboard or keypad); true when the key zoomed.
    bool zoomByKey(const QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void rememberSelectionColours();
    void showSelection(bool shown);
    void setCursorKeepingScroll(const QTextCursor &cursor);
    void raiseMouseDown(QMouseEvent *event);
    bool raiseContextPopup(const QKeyEvent *event);
    void setZoomStep(int step);

    int m_zoomStep = 0;          // 0 is the documents' own size
    int m_wheelZoomDelta = 0;    // Ctrl+wheel rotation not yet turned into a step

    QString m_rawText;          // raw text of the shown document, made on first find
    QPointer<QTextDocument> m_rawTextDocument;  // the document m_rawText was made from
    bool m_rawTextValid = false;
    QBrush m_highlight[QPalette::NColorGroups];        // the selection colours to show with the focus
    QBrush m_highlightedText[QPalette::NColorGroups];
    bool m_settingPalette = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RichView::FindOptions)
