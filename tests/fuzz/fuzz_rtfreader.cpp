// libFuzzer target: any bytes given to the RTF reader either read into a document or fail
// with StreamLoadError; nothing else may happen (no crash, hang, leak or stray read).
#include "Errors.h"
#include "RtfReader.h"

#include <QGuiApplication>
#include <QTextBlock>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Fonts and text documents want a GUI application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtfreader";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::unique_ptr<QTextDocument> doc;
    try {
        doc = RtfReader::read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const StreamLoadError &) {
        return 0;
    }
    // The plain text and the blocks must agree: one separator between blocks, nothing else.
    const QString text = doc->toRawText();
    qsizetype length = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        length += block.length();
    if (length != text.size() + 1 || text.contains(QChar(0xFDD0)) || text.contains(QChar(0xFDD1)))
        std::abort();
    return 0;
}
