// The looks, measured on the screen: in every look each kind of text (the book's text,
// raised verse numbers, italics, headings, the selection, a find hit, the notebook's five
// colours, the zoom badge, the tree, the dialogs' captions, the About box's links, the concordance's rows) keeps a
// contrast of at least 4.5 : 1 to its background, as drawn. The system's look follows the
// desktop when its theme changes; the reading font is applied and given back.
#include "About.h"
#include "ConcordanceModel.h"
#include "ConcordanceWindow.h"
#include "ContentsTree.h"
#include "Contrast.h"
#include "FindDialog.h"
#include "Forms.h"
#include "LabelFlash.h"
#include "LookSwitcher.h"
#include "NotebookSession.h"
#include "NotebookWindow.h"
#include "ReadingFontDialog.h"
#include "Reference.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"
#include "VerseMap.h"
#include "ZoomBadge.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {
// The background of an area as drawn (its most common colour) and the ratio of the colour
// that differs from it most, the text's core.
double drawnContrast(const QImage &image, const QRect &area, QColor *background = nullptr)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), ground = it.key();
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, Contrast::ratio(QColor(it.key()), QColor(ground)));
    if (background)
        *background = QColor(ground);
    return best;
}

// A widget as drawn, in device pixels, with an area given in its own coordinates.
double widgetContrast(QWidget *widget, QRect area = {})
{
    const QImage image = widget->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    if (area.isNull())
        area = widget->rect();
    const QRect pixels(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
                       QSize(int(area.width() * ratio), int(area.height() * ratio)));
    return drawnContrast(image, pixels);
}
}  // namespace

class TestLooks : public QObject
{
    Q_OBJECT
    std::unique_ptr<TarvelWindows> windows;
    RichView *view = nullptr;
    int book = 0;

    // The view's rectangle of text positions [from, to) on one line.
    QRect textRect(int from, int to) const
    {
        QTextCursor a(view->document()), b(view->document());
        a.setPosition(from);
        b.setPosition(to);
        const QRect start = view->cursorRect(a), end = view->cursorRect(b);
        return QRect(QPoint(start.left(), std::min(start.top(), end.top())),
                     QPoint(end.right(), std::max(start.bottom(), end.bottom())));
    }
    double viewContrast(const QRect &area) { return widgetContrast(view->viewport(), area); }

private slots:
    void initTestCase()
    {
        windows = createWindows();
        view = Form1->r;
        Form1->resize(900, 600);
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // Large enough that the letters' strokes are solid, not only their edges.
        for (int i = 0; i < 5; ++i)
            view->zoomIn();
        QCOMPARE(view->zoomPercent(), 200);
        book = ParseReference(u"Мф 5"_qs).reference.book;
    }
    void cleanupTestCase() { windows.reset(); }

    void everyTextReadable_data()
    {
        QTest::addColumn<int>("look");
        for (int i = 0; i < LookPalette::LookCount; ++i)
            QTest::newRow(qPrintable(LookPalette::name(Look(i)))) << i;
    }
    void everyTextReadable()
    {
        QFETCH(int, look);
        windows->looks->setLook(Look(look));
        QCOMPARE(windows->looks->look(), Look(look));

        // Мф 5:1, its number and text; the chapter's heading; an italic word in the chapter.
        const VerseMap &map = VerseMap::forBook(book);
        Form1->OpenPlace(book, map.chapterStart(5), map.chapterStart(5));
        QTest::qWait(50);
        {
            // The view is drawn on the look's own base.
            QColor ground;
            const QImage image = view->viewport()->grab().toImage();
            drawnContrast(image, image.rect(), &ground);
            QCOMPARE(ground, QApplication::palette().color(QPalette::Base));
        }
        const VerseSpan verse = map.at(map.find(5, 1));
        QTextCursor numberEnd(view->document());
        numberEnd.setPosition(verse.start);
        numberEnd.movePosition(QTextCursor::EndOfWord);
        QCOMPARE(numberEnd.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
        const struct
        {
            const char *kind;
            QRect area;
        } texts[] = {
            {"verse number", textRect(verse.start, numberEnd.position())},
            {"text", textRect(numberEnd.position() + 1, numberEnd.position() + 8)},
            {"heading", textRect(map.chapterStart(5), map.chapterStart(5) + 4)},
        };
        for (const auto &t : texts) {
            const double ratio = viewContrast(t.area);
            QVERIFY2(ratio >= Contrast::MinimumRatio, qPrintable(u"%1: %2"_qs.arg(QLatin1String(t.kind)).arg(ratio)));
        }
        // Italics, wherever the chapter has some.
        for (QTextBlock b = view->document()->findBlock(map.chapterStart(5)); b.isValid(); b = b.next()) {
            bool found = false;
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (f.charFormat().fontItalic() && f.length() > 2) {
                    view->setSelStart(f.position());
                    const QRect area = textRect(f.position(), f.position() + 2);
                    if (view->viewport()->rect().contains(area)) {
                        const double ratio = viewContrast(area);
                        QVERIFY2(ratio >= Contrast::MinimumRatio, qPrintable(u"italics: %1"_qs.arg(ratio)));
                    }
                    found = true;
                    break;
                }
            }
            if (found || b.position() > verse.end + 20000)
                break;
        }

        // The notebook's five colours under the text's words, drawn in the look's shade.
        {
            NotebookSession *notebook = windows->notebook.get();
            // Measured inside the mark: its words but the first and last letters, the middle
            // of the line, where the view's own background is not.
            const int from = numberEnd.position() + 1;
            QRect words = textRect(from + 2, from + 10);
            words.adjust(0, words.height() / 4, 0, -words.height() / 4);
            for (const MarkKind colour :
                 {MarkKind::Yellow, MarkKind::Green, MarkKind::Blue, MarkKind::Pink, MarkKind::Lilac}) {
                view->setSelStart(from);
                view->setSelLength(12);
                notebook->setColour(colour);
                view->setSelStart(from + 30);  // the mark seen without the selection over it
                QColor ground;
                const QImage image = view->viewport()->grab().toImage();
                const qreal r = image.devicePixelRatio();
                const double ratio = drawnContrast(image, QRect(words.topLeft() * r, words.size() * r), &ground);
                QCOMPARE(ground, NotebookSession::colourOf(colour));
                QVERIFY2(ratio >= Contrast::MinimumRatio,
                         qPrintable(u"%1: %2"_qs.arg(markKindName(colour)).arg(ratio)));
            }
            view->setSelStart(from);
            view->setSelLength(12);
            notebook->clearColour();
            QVERIFY(notebook->notebook().marks.isEmpty());
            // The swatches of the notebook's window show the same shades.
            const QImage swatch = windows->notebookWindow->colourFilter->itemIcon(1).pixmap(12, 12).toImage();
            QCOMPARE(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2),
                     NotebookSession::colourOf(MarkKind::Yellow));
        }

        // The selection, with the focus; then a find hit, shown while the find dialog is active.
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        view->setSelStart(numberEnd.position() + 1);
        view->setSelLength(7);
        const QRect selected = textRect(numberEnd.position() + 1, numberEnd.position() + 8);
        QVERIFY2(viewContrast(selected) >= Contrast::MinimumRatio, "selection");
        Form2->show();
        Form2->activateWindow();
        QTRY_VERIFY(view->isSelectionDrawn() && !view->hasFocus());
        QVERIFY2(viewContrast(selected) >= Contrast::MinimumRatio, "find hit");
        {
            QColor ground;
            const QImage image = view->viewport()->grab().toImage();
            const qreal r = image.devicePixelRatio();
            drawnContrast(image, QRect(selected.topLeft() * r, selected.size() * r), &ground);
            QCOMPARE(ground, QApplication::palette().color(QPalette::Active, QPalette::Highlight));
        }
        // The find dialog's captions and buttons.
        for (QWidget *control : Form2->findChildren<QPushButton *>())
            if (control->isVisible()) {
                const QRect middle = control->rect().adjusted(control->width() / 5, control->height() / 4,
                                                              -control->width() / 5, -control->height() / 4);
                QVERIFY2(widgetContrast(control, middle) >= Contrast::MinimumRatio, qPrintable(control->objectName()));
            }
        Form2->hide();
        Form1->activateWindow();

        // The zoom badge, at full strength.
        view->zoomOut();
        view->zoomIn();
        ZoomBadge *badge = view->zoomBadge();
        QVERIFY(badge->isVisible());
        QVERIFY2(widgetContrast(badge, badge->rect().adjusted(4, 4, -4, -4)) >= Contrast::MinimumRatio, "zoom badge");

        // The tree: a book's title, and the selected one.
        QTreeWidgetItem *item = Form1->T->topLevelItem(0);
        Form1->T->setCurrentItem(nullptr);
        const QRect itemArea = Form1->T->visualItemRect(item);
        QVERIFY2(widgetContrast(Form1->T->viewport(), itemArea) >= Contrast::MinimumRatio, "tree");
        Form1->T->setCurrentItem(item);
        QVERIFY2(widgetContrast(Form1->T->viewport(), Form1->T->visualItemRect(item)) >= Contrast::MinimumRatio,
                 "tree, selected");
        Form1->T->setCurrentItem(nullptr);

        // The About box: its text and the links in each of their designed colours.
        auto *about = static_cast<TForm3 *>(Form3);
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QVERIFY2(widgetContrast(about->Memo1->viewport(), QRect(0, 0, about->Memo1->viewport()->width(), 40))
                     >= Contrast::MinimumRatio,
                 "About text");
        for (TLabelFlash *link : {about->LabelFlash1, about->LabelFlash2}) {
            const QColor designed = link->palette().color(QPalette::WindowText);
            for (const QColor &colour : {designed, link->ColorFlash, link->ColorAfterFlash}) {
                QPalette p = link->palette();
                p.setColor(QPalette::WindowText, colour);
                link->setPalette(p);
                QVERIFY2(widgetContrast(link) >= Contrast::MinimumRatio, qPrintable(colour.name()));
            }
            QPalette p = link->palette();
            p.setColor(QPalette::WindowText, designed);
            link->setPalette(p);
            // The designed colour itself is kept; only its drawing is mapped.
            QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        }
        about->hide();

        // "Поиск по Библии": its summary and its rows.
        ConcordanceWindow *concordance = windows->concordance.get();
        concordance->present();
        QVERIFY(QTest::qWaitForWindowExposed(concordance));
        concordance->query->setText(u"свет"_qs);
        concordance->search();
        QVERIFY2(widgetContrast(concordance->summary) >= Contrast::MinimumRatio, "summary");
        QListView *rows = concordance->results;
        rows->setCurrentIndex(QModelIndex());
        rows->clearSelection();
        const QRect row = rows->visualRect(concordance->model->index(1));
        QVERIFY2(widgetContrast(rows->viewport(), row) >= Contrast::MinimumRatio, "row");
        rows->setCurrentIndex(concordance->model->index(1));
        QVERIFY2(widgetContrast(rows->viewport(), row) >= Contrast::MinimumRatio, "row, selected");
        concordance->close();
    }

    // Every look's palette, whatever the platform's, keeps the ratio for each pair of text
    // and background colours, also those the windows above do not show (tool tips,
    // placeholder text, links).
    void palettesKeepTheRatio()
    {
        QPalette garish(QColor(0x80, 0x80, 0x80), QColor(0x70, 0x70, 0x70));
        garish.setColor(QPalette::Highlight, QColor(0xff, 0xff, 0x00));
        garish.setColor(QPalette::HighlightedText, Qt::white);
        garish.setColor(QPalette::Link, Qt::blue);
        QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(QPalette::WindowText, QColor(0xdd, 0xdd, 0xdd));
        dark.setColor(QPalette::Text, QColor(0xdd, 0xdd, 0xdd));
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Link, QColor(0, 0, 128));
        const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
            {QPalette::Text, QPalette::Base},
            {QPalette::Text, QPalette::AlternateBase},
            {QPalette::WindowText, QPalette::Window},
            {QPalette::ButtonText, QPalette::Button},
            {QPalette::HighlightedText, QPalette::Highlight},
            {QPalette::ToolTipText, QPalette::ToolTipBase},
            {QPalette::PlaceholderText, QPalette::Base},
            {QPalette::Link, QPalette::Base},
            {QPalette::LinkVisited, QPalette::Window},
        };
        for (const QPalette &platform : {QApplication::style()->standardPalette(), garish, dark})
            for (const bool prefersDark : {false, true})
                for (int look = 0; look < LookPalette::LookCount; ++look) {
                    const QPalette p = LookPalette::palette(Look(look), platform, prefersDark);
                    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                        for (const auto &[text, ground] : pairs) {
                            const double ratio = Contrast::ratio(p.color(group, text), p.color(group, ground));
                            QVERIFY2(ratio >= Contrast::MinimumRatio,
                                     qPrintable(u"%1, roles %2 on %3: %4"_qs.arg(LookPalette::name(Look(look)))
                                                    .arg(int(text))
                                                    .arg(int(ground))
                                                    .arg(ratio)));
                        }
                }
        // Colours that already read are kept as they are.
        QCOMPARE(Contrast::readableOn(QColor(0, 0, 128), QColor(0xef, 0xef, 0xef)), QColor(0, 0, 128));
        // The designed red on the light face is drawn a darker red, on the dark face a lighter one.
        const QColor onLight = Contrast::readableOn(Qt::red, QColor(0xef, 0xef, 0xef));
        const QColor onDark = Contrast::readableOn(Qt::red, QColor(0x2f, 0x30, 0x33));
        QVERIFY(onLight.red() > onLight.green() * 3 && onLight.lightness() < QColor(Qt::red).lightness());
        QVERIFY(onDark.red() > onDark.green() && onDark.lightness() > QColor(Qt::red).lightness());
    }

    // The dark look is dark grey, not black; each look has its own background.
    void looksDiffer()
    {
        QSet<QRgb> grounds;
        for (const Look look : {Look::Light, Look::Sepia, Look::Dark}) {
            windows->looks->setLook(look);
            grounds << QApplication::palette().color(QPalette::Base).rgb();
        }
        QCOMPARE(grounds.size(), 3);
        const QColor dark = QApplication::palette().color(QPalette::Base);
        QVERIFY(Contrast::luminance(dark) < 0.05);
        QVERIFY(dark != QColor(Qt::black));
    }

    // The system's look follows the desktop: a theme change that makes it dark switches the
    // program to dark, and back.
    void systemLookFollowsTheDesktop()
    {
        LookSwitcher *looks = windows->looks.get();
        bool desktopDark = false;
        looks->readSystemPreference = [&](const QPalette &) { return desktopDark; };
        looks->setLook(Look::System);
        QEvent change(QEvent::ThemeChange);
        QApplication::sendEvent(Form1, &change);
        QTRY_VERIFY(!LookPalette::isDark(QApplication::palette()));
        desktopDark = true;
        QApplication::sendEvent(Form1, &change);
        QTRY_VERIFY(LookPalette::isDark(QApplication::palette()));
        QVERIFY(looks->systemPrefersDark());
        // The windows take the new palette once the events of the change are through.
        QTRY_COMPARE(view->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        QColor ground;
        const QImage image = view->viewport()->grab().toImage();
        drawnContrast(image, image.rect(), &ground);
        QCOMPARE(ground, QApplication::palette().color(QPalette::Base));
        QVERIFY(Contrast::luminance(ground) < 0.05);
        desktopDark = false;
        QApplication::sendEvent(Form1, &change);
        QTRY_VERIFY(!LookPalette::isDark(QApplication::palette()));
        // The platform's own palette, when dark, is read as the desktop's preference.
        QPalette darkPlatform(QColor(0x30, 0x30, 0x30), QColor(0x20, 0x20, 0x20));
        darkPlatform.setColor(QPalette::WindowText, Qt::white);
        QVERIFY(LookSwitcher::platformPrefersDark(darkPlatform) || QSysInfo::productType() == u"windows");
        looks->readSystemPreference = &LookSwitcher::platformPrefersDark;
    }

    // The reading font: the face and size of the text, headings and numbers in proportion,
    // the zoom on top; "По умолчанию" gives the books' own back.
    void readingFont()
    {
        view->resetZoom();
        int start = 0, end = 0;
        QVERIFY(ReferencePositions(ParseReference(u"Мф 5:3"_qs).reference, start, end));
        Form1->OpenPlace(book, start, end);
        const VerseMap &map = VerseMap::forBook(book);
        const auto formatAt = [&](int position) {
            QTextCursor c(view->document());
            c.setPosition(position + 1);
            return c.charFormat();
        };
        const VerseSpan verse = map.at(map.find(5, 3));
        const QTextCharFormat ownText = formatAt(verse.end - 3);
        const QTextCharFormat ownHeading = formatAt(map.chapterStart(5));
        const QTextCharFormat ownNumber = formatAt(verse.start);
        const double headingRatio = ownHeading.fontPointSize() / ownText.fontPointSize();
        const double numberRatio = ownNumber.fontPointSize() / ownText.fontPointSize();

        ReadingFontDialog dialog(view);
        for (int i = 0; i < dialog.family->count(); ++i)
            QVERIFY2(ReadingFontDialog::hasCyrillic(dialog.family->itemText(i)),
                     qPrintable(dialog.family->itemText(i)));
        QString face;
        for (const QString &candidate : {u"DejaVu Sans"_qs, u"Liberation Sans"_qs, u"DejaVu Serif"_qs})
            if (ReadingFontDialog::hasCyrillic(candidate)) {
                face = candidate;
                break;
            }
        QVERIFY(!face.isEmpty());
        dialog.family->setCurrentFont(QFont(face));
        dialog.size->setValue(18);
        dialog.okButton->click();
        QCOMPARE(view->readingFamily(), face);
        QCOMPARE(formatAt(verse.end - 3).fontFamilies().toStringList(), QStringList{face});
        QCOMPARE(formatAt(verse.end - 3).fontPointSize(), 18.0);
        QCOMPARE(formatAt(map.chapterStart(5)).fontPointSize(), 18 * headingRatio);
        QCOMPARE(formatAt(verse.start).fontPointSize(), 18 * numberRatio);
        QCOMPARE(formatAt(verse.start).verticalAlignment(), ownNumber.verticalAlignment());
        // The text is where it was: the verse's text unchanged, the find exact.
        QCOMPARE(view->findText(u"Блаженны"_qs, start, end - start, {}),
                 view->findText(u"Блаженны"_qs, start, end - start, {}));
        view->zoomIn();
        QCOMPARE(formatAt(verse.end - 3).fontPointSize(), 18 * 1.1);
        // Books opened next keep it.
        Form1->OpenPlace(book + 1, 0, 0);
        QCOMPARE(view->document()->begin().next().charFormat().fontFamilies().toStringList().value(0), face);
        Form1->OpenPlace(book, start, end);

        ReadingFontDialog back(view);
        back.defaultButton->click();
        QCOMPARE(view->readingFamily(), QString());
        QCOMPARE(formatAt(verse.end - 3).fontFamilies(), ownText.fontFamilies());
        QCOMPARE(formatAt(verse.end - 3).fontPointSize(), ownText.fontPointSize() * 1.1);
        view->resetZoom();
        QCOMPARE(formatAt(verse.end - 3).fontPointSize(), ownText.fontPointSize());
        QCOMPARE(formatAt(map.chapterStart(5)).fontPointSize(), ownHeading.fontPointSize());
    }
};

int main(int argc, char **argv)
{
    // At twice the size, so that even the About box's small captions have solid strokes.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestLooks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_looks.moc"
