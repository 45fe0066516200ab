// RichView: the read-only rich text view that shows a book. It offers, call by call,
// what loading and searching rely on: whole-content loads from a stream, caret and
// selection in text positions, the selected and whole text, and forward find.
#pragma once

#include <QPointer>
#include <QTextBlock>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <utility>

class ParallelLayout;
class QIODevice;
class QKeyEvent;
class QPainter;
class QTextLine;
class QTimer;
class ZoomBadge;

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
    // The same for book n of the catalogue: with the two columns asked for, the view shows
    // the book's Synodal text beside its Church Slavonic text (ParallelLayout), and every
    // text position below stays a position of the Synodal text.
    void loadFromStream(QIODevice &stream, int book);

    // Two columns for the books loaded next; the book shown keeps its view until then.
    void setParallelWanted(bool wanted) { m_parallelWanted = wanted; }
    bool parallelWanted() const { return m_parallelWanted; }
    // The layout of the two columns shown, or null for a book shown alone.
    const ParallelLayout *parallelLayout() const { return m_parallel.get(); }
    // The text position at the view's top edge.
    int topPosition() const;
    // The selection as positions of the document shown, [first, last): in two columns a
    // selection over rows of one column takes their cells whole, as it is drawn.
    std::pair<int, int> shownSelection() const;
    // Selects [from, to) of the document shown and scrolls it into view.
    void selectShown(int from, int to);

    // Text positions: index of a character in the plain text, as cursor positions count.
    int selStart() const;
    void setSelStart(int position);  // drops the selection, caret at position, no scrolling
    int selLength() const;
    // Selects from selStart over count and scrolls the caret into view; where another window
    // of the program covers the selection there, the view scrolls on until it stands in
    // the part of the view left free (near the start of the text, by leaving room above
    // the text until the reader scrolls), when the view is high enough for that.
    void setSelLength(int count);
    QString selText() const;         // the selected characters, empty when nothing is selected
    int textLength() const;          // the length of the whole plain text

    // Selects [start, end) (the caret at start when they are equal) and scrolls so that
    // position `anchor` stands `margin` pixels below the top edge. Where the document is
    // not laid out that far yet (a book just loaded), the paragraphs before the anchor's,
    // but for those the view shows above it, are left out of the layout for a moment and
    // brought back in the background, a few at a time, with the text held still to the
    // pixel: the place shows without laying out all of the book before it. Any other
    // selection, a key or a load first brings them all back.
    void showPlace(int anchor, int start, int end, int margin);
    // While the view is held, its text area paints nothing and does not scroll its pixels:
    // a book loaded to be shown at a place is painted once, at the place, when let go.
    void hold(bool held);
    // Lets a held view go once it has the focus in its active window, or after `waitMs` at
    // most (at once when it has, or with 0): a place is painted with its selection and caret
    // as they stay, not first without them while the window system moves the focus.
    void letGoWhenFocused(int waitMs);
    // True while paragraphs before a place just shown are still being brought back.
    bool isRevealing() const { return m_hiddenBlocks > 0; }
    // True when the view draws its selection: while it has the focus, and while its own
    // window is inactive and another window of the program is open (the find dialog, a
    // search window).
    bool isSelectionDrawn() const;

    // Searches forward for text between start and start + abs(length); returns the
    // position of the first match or -1. Never wraps; -1 when start lies past the end.
    int findText(const QString &text, int start, int length, FindOptions options);
    // In two columns: the first match of `text` at or after position `from` of the document
    // shown, in the columns asked for, in the document's order (ParallelLayout::find); it is
    // selected and scrolled into view as setSelLength() does. Returns its start in the
    // document, or -1 (also with one column).
    int findInColumns(const QString &text, int from, FindOptions options, bool inSynodal, bool inSlavonic);

    // A typed character, before the view acts on it; set it to 0 to discard it.
    std::function<void(QObject *sender, QChar &key)> OnKeyPress;
    // Every button press, after the view has handled the press itself; x and y are in
    // the view's client coordinates.
    std::function<void(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>
        OnMouseDown;
    // The Menu key or Shift+F10, which ask for the pop-up menu from the keyboard; x and y
    // are the caret's point (below it, kept inside the view) in client coordinates.
    std::function<void(QObject *sender, int x, int y)> OnContextPopup;

    // Text size, the view's own: the whole text scales in the usual steps of reading
    // programs (TextZoom) between MinZoomPercent and MaxZoomPercent and keeps its size for
    // the books loaded next. Nothing of it is stored; the documents keep their own sizes
    // underneath. A change shows the new figure briefly over the view.
    static constexpr int MinZoomPercent = 50;
    static constexpr int MaxZoomPercent = 400;
    int zoomPercent() const;  // the size asked for last
    void zoomIn();            // these three change the document at once
    void zoomOut();
    void resetZoom();
    // Ctrl with plus, equal, minus or 0 (main keyboard or keypad); true when the key zoomed.
    // Keys and Ctrl+wheel notches change the document once control is back in the event
    // loop, so that a burst of them costs one change, to the last size asked for.
    bool zoomByKey(const QKeyEvent *event);
    bool zoomPending() const;  // a size asked for that the document does not have yet

    // The reading font: the books' text in `family` at `pointSize`, headings and verse
    // numbers keeping their proportions to it, the zoom on top. An empty family and a
    // size of 0 give the books' own font back. For the run only, as the zoom.
    void setReadingFont(const QString &family, double pointSize);
    QString readingFamily() const { return m_readingFamily; }
    double readingPointSize() const { return m_readingPointSize; }
    // The size of the books' own body text, which the reading font's size replaces.
    static constexpr double BooksPointSize = 12;
    ZoomBadge *zoomBadge() const { return m_zoomBadge; }

    // The reader's marks, drawn with the text without touching the document: backgrounds
    // (under the text and the selection) and small signs before a verse's number, a note's text as the
    // sign's tooltip. A load drops them (documentReplaced() asks for the new book's).
    struct MarkSign
    {
        enum Kind { Bookmark, Note };
        int position = 0;  // the verse's start
        Kind kind = Bookmark;
        QString tip;
    };
    // A background: the text positions [start, end) and its colour.
    struct MarkBackground
    {
        int start = 0, end = 0;
        QColor colour;
    };
    void setMarks(QList<MarkBackground> backgrounds, QList<MarkSign> signs);
    // The same, the backgrounds given as selections of this view's document.
    void setMarks(const QList<ExtraSelection> &backgrounds, QList<MarkSign> signs);
    // The backgrounds as selections of the document, in text order (made when asked for:
    // a cursor placed in the document measures its line).
    const QList<ExtraSelection> &markBackgrounds() const;
    const QList<MarkSign> &markSigns() const { return m_markSigns; }
    // Where a sign is drawn, in viewport coordinates; empty when its place is not laid out.
    QRect markSignRect(int index) const;

signals:
    // Another document is in the view (a book loaded).
    void documentReplaced();
    // The two columns of the book shown are made to its end (after the first chapters,
    // which documentReplaced() announces).
    void columnsCompleted();
    // setReadingFont() changed the face or the size.
    void readingFontChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void adoptDocument(std::unique_ptr<QTextDocument> doc);
    void describeColumn();
    void keepCaretParagraphShaped();
    int shownPosition(int position) const;  // a text position as a position of the document
    void hideInactiveSelection();
    bool shownForAnotherWindow() const;
    static bool isOtherWindow(const QWidget *widget);
    void updateSelectionShown();
    void setCursorKeepingScroll(const QTextCursor &cursor);
    void raiseMouseDown(QMouseEvent *event);
    bool raiseContextPopup(const QKeyEvent *event);
    void setZoomStep(int step);
    QList<QRect> coveringWindows() const;  // in the view's viewport coordinates
    void keepSelectionClearOfOtherWindows();
    void showTopLineWhole(int anchor);  // the place shown, a position of the document
    void setRoomAbove(int room);
    void requestZoomStep(int step);
    void applyZoom();
    double textFactor(int zoomStep) const;
    void revealStep();
    void revealAll();
    QTextBlock rowStart(const QTextBlock &block) const;

    bool m_parallelWanted = false;
    std::unique_ptr<ParallelLayout> m_parallel;  // set while two columns are shown
    QTimer *m_parallelBuild = nullptr;           // makes the rest of them

    void applyExtraSelections();
    // The text with the marks' backgrounds under it and their signs beside it.
    void paintWithMarks(QPaintEvent *event);
    void visibleText(int &first, int &last) const;
    QPoint scrollOffset() const;  // of the document under the viewport, as the view scrolls it
    QRect signRect(int index, const QRect &caret) const;
    // The block a paint measured last: the marks' ends of one block are measured together.
    struct ShownBlock
    {
        int number = -1;
        QString text;  // read when first needed
        QPointF at;    // its top left in the document
        const QString &textOf(const QTextBlock &block)
        {
            if (text.isNull())
                text = block.text();
            return text;
        }
    };
    // Makes `seen` stand for `block`, unless it does already.
    void see(ShownBlock &seen, const QTextBlock &block) const;
    // The caret's rectangle at a position of a laid-out line of `block` (`seen` holding its
    // text and place), in viewport coordinates, as cursorRect() gives it, from the line alone.
    QRect caretRect(const QTextBlock &block, const ShownBlock &seen, const QTextLine &line, int position) const;
    // Fills [start, end) of the text line by line where the lines meet `clip`.
    void paintBackground(QPainter &painter, int start, int end, const QColor &colour, const QRect &clip,
                         ShownBlock &seen) const;

    QList<MarkBackground> m_markSpans;                // in text order
    mutable QList<ExtraSelection> m_markBackgrounds;  // made from them when asked for
    mutable bool m_markBackgroundsMade = true;
    QList<MarkSign> m_markSigns;  // by position
    mutable int m_firstShownBlock = 0;   // of the last paint with marks, where the next looks first
    int m_hiddenBlocks = 0;              // the first blocks of the document left out of the layout
    QPointer<QTextDocument> m_hiddenIn;  // the document they belong to
    QTimer *m_reveal = nullptr;          // brings them back, a few at a time
    qreal m_revealRemainder = 0;         // of a pixel, not yet scrolled by

    int m_zoomStep = 0;          // the document's size; 0 is the documents' own
    int m_targetZoomStep = 0;    // the size asked for
    ZoomBadge *m_zoomBadge = nullptr;
    QTimer *m_zoomTimer = nullptr;
    int m_wheelZoomDelta = 0;    // Ctrl+wheel rotation not yet turned into a step
    QString m_readingFamily;     // empty: the books' own faces
    double m_readingPointSize = 0;  // 0: the books' own size

    QString m_rawText;          // raw text of the shown document, made on first find
    QPointer<QTextDocument> m_rawTextDocument;  // the document m_rawText was made from
    bool m_rawTextValid = false;
    int m_roomAbove = 0;  // space left above the start of the text, as if scrolled past it
    bool m_placingSelection = false;
    bool m_held = false;
    bool m_opaqueBeforeHeld = false;
    QTimer *m_letGo = nullptr;  // lets a held view go if it does not get the focus
    bool m_settingPalette = false;
    bool m_selectionDrawnForOther = false;  // the selection drawn while another window has the focus
    QPointer<QTextDocument> m_shapedIn;  // the document of the paragraph kept shaped for the caret
    int m_shapedBlock = -1;              // that paragraph's number; -1: none
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RichView::FindOptions)
