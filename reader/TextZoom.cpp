// Scaling a document's formats for the view's zoom.
#include "TextZoom.h"

#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {
// Properties of our own in the formats: the values the document was made with.
enum BaseProperty {
    // The keys lie in the range Qt leaves to applications and are stored in the format itself, so
    // a copy of a format carries its base values along.
    BasePointSize = QTextFormat::UserProperty + 0x7a00,
    BasePixelSize,
    BaseTopMargin,
    BaseBottomMargin,
    BaseLeftMargin,
    BaseRightMargin,
    BaseTextIndent,
    BaseLineHeight,
    BaseFamilies,
};

// The value as the document had it, noted in the format on first use.
qreal baseValue(QTextFormat &format, int baseProperty, qreal current)
{
    // A noted value wins over `current`, which may already be scaled. A run made at 12 pt and
    // shown at 150 % holds 18; at 200 % its base is still 12 and the result 24, not 36.
    if (format.hasProperty(baseProperty))
        return format.doubleProperty(baseProperty);
    format.setProperty(baseProperty, current);
    return current;
}

QTextCharFormat scaledCharFormat(QTextCharFormat format, qreal factor, const QString &family)
{
    if (!family.isEmpty()) {
        if (!format.hasProperty(BaseFamilies))
            format.setProperty(BaseFamilies, format.property(QTextFormat::FontFamilies));
        format.setFontFamilies(QStringList{family});
    } else if (format.hasProperty(BaseFamilies)) {
        const QVariant own = format.property(BaseFamilies);
        if (own.isValid())
            format.setProperty(QTextFormat::FontFamilies, own);
        else
            format.clearProperty(QTextFormat::FontFamilies);
        format.clearProperty(BaseFamilies);
    }
    // A format without a size gets none here, so its text goes on following the document's default
    // font, which scaleDocument scales separately.
    if (format.hasProperty(QTextFormat::FontPointSize) || format.hasProperty(BasePointSize)) {
        const qreal base = baseValue(format, BasePointSize, format.fontPointSize());
        format.setFontPointSize(base * factor);
    }
    if (format.hasProperty(QTextFormat::FontPixelSize) || format.hasProperty(BasePixelSize)) {
        const qreal base = baseValue(format, BasePixelSize, format.intProperty(QTextFormat::FontPixelSize));
        // The property is read back as an int, hence the rounding: 13 px at a factor of 1.1 is
        // 14.3 and becomes 14. The lower bound of 1 keeps a tiny factor from giving size 0.
        format.setProperty(QTextFormat::FontPixelSize, std::max(1, int(std::lround(base * factor))));
    }
    return format;
}

QTextBlockFormat scaledBlockFormat(QTextBlockFormat format, qreal factor)
{
    // A property the paragraph does not set stays unset. A negative indent keeps its sign: -20 at
    // a factor of 1.5 becomes -30.
    const auto scale = [&](int property, int baseProperty) {
        if (format.hasProperty(property) || format.hasProperty(baseProperty))
            format.setProperty(property, baseValue(format, baseProperty, format.doubleProperty(property)) * factor);
    };
    scale(QTextFormat::BlockTopMargin, BaseTopMargin);
    scale(QTextFormat::BlockBottomMargin, BaseBottomMargin);
    scale(QTextFormat::BlockLeftMargin, BaseLeftMargin);
    scale(QTextFormat::BlockRightMargin, BaseRightMargin);
    scale(QTextFormat::TextIndent, BaseTextIndent);
    // A proportional line height follows the font by itself; heights in pixels do not.
    if (format.lineHeightType() == QTextBlockFormat::FixedHeight
        || format.lineHeightType() == QTextBlockFormat::MinimumHeight
        || format.lineHeightType() == QTextBlockFormat::LineDistanceHeight) {
        const qreal base = baseValue(format, BaseLineHeight, format.lineHeight());
        // setLineHeight sets height and type together, so the type is passed back unchanged.
        format.setLineHeight(base * factor, format.lineHeightType());
    }
    return format;
}

// Plain numbers instead of a QTextFragment, so a run outlasts the edits; formatIndex points into
// the format list taken before them.
struct Run
{
    int position;
    int length;
    int formatIndex;
};
} // namespace

namespace TextZoom {

int percentOfStep(int step)
{
    // The index is the clamped step minus MinStep: step 0 gives index 5 (100 %), step 2 index 7
    // (125 %), and step 20 is clamped to 8, index 13 (400 %). The assertion breaks the build if
    // table and limits drift apart.
    static constexpr int percents[] = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};
    static_assert(std::size(percents) == MaxStep - MinStep + 1 && percents[-MinStep] == 100);
    return percents[std::clamp(step, MinStep, MaxStep) - MinStep];
}

void scaleDocument(QTextDocument &document, int percent)
{
    scaleDocument(document, percent / 100.0, QString());
}

void scaleDocument(QTextDocument &document, double factor, const QString &family)
{
    // Taken before the first edit, because the indices collected below refer to this state of the
    // format table while the edits add new formats to it.
    const QList<QTextFormat> formats = document.allFormats();

    // The document's default font covers text without a size or face of its own.
    QFont font = document.defaultFont();
    const QVariant baseFamilies = document.property("tarvelBaseFamilies");
    if (!family.isEmpty()) {
        // Noted only when nothing is noted yet; otherwise a change from one reading font to
        // another would record the first reading font as the document's own.
        if (!baseFamilies.isValid())
            document.setProperty("tarvelBaseFamilies", font.families());
        font.setFamilies({family});
    } else if (baseFamilies.isValid()) {
        font.setFamilies(baseFamilies.toStringList());
        document.setProperty("tarvelBaseFamilies", QVariant());
    }
    const QVariant basePointSize = document.property("tarvelBasePointSize");
    // Once noted, the base size is used even if someone sets another default font later. A font
    // sized in pixels reports -1 here and is left unscaled.
    const qreal fontBase = basePointSize.isValid() ? basePointSize.toReal() : font.pointSizeF();
    if (fontBase > 0) {
        document.setProperty("tarvelBasePointSize", fontBase);
        font.setPointSizeF(fontBase * factor);
    }
    document.setDefaultFont(font);

    // Runs are collected first: changing formats may merge fragments under an iterator.
    std::vector<Run> runs;
    std::vector<int> blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        blocks.push_back(block.position());
        // An empty paragraph has no fragments, so it appears in `blocks` alone.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            runs.push_back({fragment.position(), fragment.length(), fragment.charFormatIndex()});
        }
    }

    QHash<int, QTextCharFormat> charFormats;  // by the index of the format they replace
    // Runs and paragraph marks share this cache, so a format used in a thousand places is scaled
    // once.
    const auto charFormat = [&](int index) {
        auto it = charFormats.find(index);
        if (it == charFormats.end())
            it = charFormats.insert(index, scaledCharFormat(formats.value(index).toCharFormat(), factor, family));
        return *it;
    };
    QHash<int, QTextBlockFormat> blockFormats;

    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const Run &run : runs) {
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(charFormat(run.formatIndex));
    }
    for (const int position : blocks) {
        const QTextBlock block = document.findBlock(position);
        // Moving without KeepAnchor drops the last selection, so the two calls below change this
        // paragraph alone. Each paragraph is visited once, so its indices still name formats from
        // before the scaling.
        cursor.setPosition(position);
        auto it = blockFormats.find(block.blockFormatIndex());
        if (it == blockFormats.end())
            it = blockFormats.insert(block.blockFormatIndex(), scaledBlockFormat(block.blockFormat(), factor));
        cursor.setBlockFormat(*it);
        // The paragraph mark's format gives an empty paragraph its height.
        cursor.setBlockCharFormat(charFormat(block.charFormatIndex()));
    }
    cursor.endEditBlock();
}

} // namespace TextZoom
