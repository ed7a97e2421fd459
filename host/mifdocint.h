// What the MIF document reader and writer share: the statements they look
// at, the conversions between the file's text and the model's, and the
// digests that tell a changed paragraph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/object.h"

// The kept statements (kMifDocKept), by their token id in the tree.
enum MifTok : uint16_t {
  TokMIFFile = 1,
  TokPgfCatalog,
  TokPgf,
  TokPgfTag,
  TokPgfFont,
  TokFSize,
  TokPgfSpAfter,
  TokTblCatalog,
  TokTblFormat,
  TokTblTag,
  TokTblColumnWidth,
  TokVariableFormats,
  TokVariableFormat,
  TokVariableName,
  TokVariableDef,
  TokTbls,
  TokTbl,
  TokTblID,
  TokTblTitle,
  TokTblTitleContent,
  TokTblH,
  TokTblBody,
  TokTblF,
  TokRow,
  TokCell,
  TokCellContent,
  TokTextFlow,
  TokTFTag,
  TokTFAutoConnect,
  TokNotes,
  TokFNote,
  TokPara,
  TokParaLine,
  TokString,
  TokChar,
  TokVariable,
  TokATbl,
  TokTextRectID,
  TokPage,
  TokPageType,
  TokTextRect,
  TokID,
};

extern const char *const kMifDocKept[];
extern const size_t kMifDocKeptCount;

// UTF-8 to the process encoding the model holds, and back.
std::string FmMifToModel(const std::string &utf8);
std::string FmMifToUtf8(const std::string &model);
// A paragraph's digests; with `replaced`, as if that variable's anchor were
// the text.
FmMifDigest FmMifDigestOf(const FmObject *paragraph, uint32_t replaced, const std::string &text);
