// Anchor for the library that carries the book documents as resources.
