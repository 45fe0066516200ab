// PdfTextWriter: laid-out text (its lines' glyph runs) written as a PDF file of its own: a
// text object of glyph indexes per line, each TrueType face embedded once as a subset that
// keeps its glyph indexes, with a map back to the characters for copying and search. It
// writes only what it can write exactly, and says so where it cannot (a face without
// TrueType outlines, a synthesized bold or italic, an underline, a glyph without its
// character): the caller then draws the text through Qt's own PDF engine instead.
#pragma once

#include <QByteArray>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPointF>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

class PdfTextWriter
{
public:
    // Pages of `layout`; the text's units are pixels at `resolution` dots per inch, from the
    // top left corner of the page's paint rectangle.
    PdfTextWriter(const QPageLayout &layout, int resolution);
    ~PdfTextWriter();
    PdfTextWriter(const PdfTextWriter &) = delete;
    PdfTextWriter &operator=(const PdfTextWriter &) = delete;

    void setTitle(const QString &title);
    void setCreator(const QString &creator);
    // Characters the text holds: the map from glyphs back to text is made from them.
    void addText(QStringView text);

    // Ends the page (the first is begun by the constructor) and begins the next.
    void newPage();
    // A run of glyphs at `offset` (its positions are relative to it). False where the run
    // cannot be written exactly; the file is then not to be made by this writer.
    bool addRun(const QGlyphRun &run, QPointF offset);

    // The whole file, or empty where a face cannot be embedded or a glyph has no character.
    QByteArray finish();

    // What the file names as its maker, so that a reader can tell this writer's files.
    static QByteArray producer();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

namespace PdfFont {

// A TrueType font made of `tables` (tag to data, as QRawFont::fontTable gives them) with
// only the glyphs of `used` (and the parts of composite glyphs) kept, every glyph keeping
// its index; empty where the tables are not a sound TrueType font.
QByteArray subset(const std::function<QByteArray(const char *tag)> &tables, const std::vector<bool> &used);

}  // namespace PdfFont
