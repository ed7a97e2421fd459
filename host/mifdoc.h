// Documents as MIF files: reading a MIF document into the model, and writing
// a document back as MIF.
//
// A document read from MIF keeps the file's tree (host/mifsource.h); writing
// it changes only the statements that the model's changes touched (a deleted
// variable format, a renamed one and the variables naming it, a variable
// turned into text, a paragraph whose text changed, a new paragraph, format
// or table) and leaves every other byte as read. Any other document is
// written whole as a new MIF 2019 document.
//
// Text: MIF strings are UTF-8 in the tree; the model holds the process
// encoding. A character the process encoding cannot hold becomes the
// converter's substitute in the model; the file keeps its own bytes for it
// until the model changes the statement that holds it.
#pragma once

#include <cstdint>
#include <string>

#include "host/mif.h"
#include "host/model.h"

// Reads a MIF document into a new open document of the session named `path`
// (the path as the host shows it). Takes the bytes. FmOk, or FmErrBadFile
// with *error saying what and where; nothing stays open then.
int FmMifReadDocument(FmSession *session, const char *path, std::string bytes, uint32_t *out,
                      MifError *error);
// The document's current state as MIF, streamed to the sink; 1 when all was
// taken, 0 when the sink stopped or the document cannot be written (an
// unknown id, text the file's version cannot hold).
int FmMifWriteDocument(FmSession *session, uint32_t doc, MifSink sink, void *context);
// Whether a variable format name is one of FrameMaker's own (the system set).
bool FmMifIsSystemFormatName(const std::string &utf8Name);
// The hook of a document read from MIF (FmDocData::variableDeleted): a
// variable of it is about to be deleted and `replacement` put in its place.
void FmMifVariableDeleted(FmSession *session, FmObject *variable, const std::string &replacement);
// The other hook (FmDocData::paragraphChanging): a paragraph of it is made,
// or is about to change.
void FmMifParagraphChanging(FmSession *session, FmObject *paragraph);
