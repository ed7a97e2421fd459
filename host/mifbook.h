// Books as MIF files (<Book ...>).
//
// Reading builds the book's component tree: every BookComponent is a file
// component whose path is its FileName, a device-independent path relative
// to the book's folder. The statements that hold folders and groups are not
// relied on by name: any statement that holds components, at any depth,
// becomes a group component (type 2) named by its first string value, so the
// tree follows the nesting. Every other statement is left as it is.
//
// The commands never change a book, so a book read from a file keeps its
// bytes and is written back as them. A book made in the session is written
// with a BookComponent per file and a "BookGroup" statement per container.
#pragma once

#include <cstdint>
#include <string>

#include "host/mif.h"
#include "host/model.h"

// An open book of the file's bytes, named by path (Windows form); FmOk, or
// FmErrBadFile with the error of the file's syntax.
int FmMifReadBook(FmSession *session, const char *path, std::string bytes, uint32_t *out,
                  MifError *error);
// The book's MIF, to the sink; 1 when all was taken, 0 when the sink
// stopped or the id is no open book.
int FmMifWriteBook(FmSession *session, uint32_t book, MifSink sink, void *context);
