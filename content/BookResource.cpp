// Registers the book data that the build links into the program (cmake/BookData.cmake):
// rcc's binary form of the documents and their plain texts, read in place under :/books
// and :/booktexts. Runs before main(), as the resources Qt compiles into C++ do, so every
// program that links tarvel_books finds them without a call of its own.
#include <QResource>

// The assembler name is given, not left to the platform's rule for C names (a leading
// underscore on 32-bit Windows), to match the label in the build's BookData.S.
extern "C" const unsigned char tarvel_book_data[] __asm__("tarvel_book_data");

namespace {
struct BookResource
{
    BookResource() { QResource::registerResource(tarvel_book_data); }
    ~BookResource() { QResource::unregisterResource(tarvel_book_data); }
};
const BookResource registered;
}  // namespace

#if defined(TARVEL_BOOKS_DLL)
// The one name a test program of the Windows build imports from the DLL that holds the
// data, so that Windows loads it (and with it the registration above) at start.
extern "C" __declspec(dllexport) void tarvel_books_linked() {}
#endif
