// What a document read from a MIF file keeps of the file: the tree, and for
// each object read from it what writing needs to tell what changed since
// (host/mifdoc.h). Names and texts are in the process encoding, as the model
// holds them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "host/mif.h"

struct FmMifFormat {  // a variable format
  uint32_t node;       // its VariableFormat; 0 for a format only variables name
  uint32_t nameNode;   // its VariableName
  uint32_t defNode;    // its VariableDef, or 0
  std::string name, definition;  // as the file holds them
};

struct FmMifVariable {
  uint32_t node;      // its Variable
  uint32_t nameNode;  // its VariableName
  std::string name;   // the format name the file gives it
};

// What a paragraph holds, as two digests: its content, and its format's name.
struct FmMifDigest {
  uint64_t content, format;
};

// A paragraph's changes since the last write: only variables of the file
// turned into their text, which their statements take by themselves; or
// the digest of what it held before its other changes, which is what the
// file holds, deleted variables counted as the text put in their place.
struct FmMifChange {
  bool onlyTexts;
  FmMifDigest was;
};

struct FmMifSource {
  MifFile file;
  std::unordered_map<uint32_t, FmMifFormat> formats;      // by format id
  std::unordered_map<uint32_t, FmMifVariable> variables;  // by variable id
  // The paragraphs made, or whose content or format changed, since the last
  // write: the only ones a write looks at. A paragraph in no statement of
  // the file is here until it has one.
  std::unordered_map<uint32_t, FmMifChange> changed;
  std::unordered_map<uint32_t, std::string> deleted;  // variable id -> its replacement text
  std::unordered_map<uint32_t, int32_t> tableIds;     // table id -> its TblID
};
