// What a document read from a MIF file keeps of the file: the tree, and for
// each object read from it what writing needs to tell what changed since
// (host/mifdoc.h). Names and texts are in the process encoding, as the model
// holds them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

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

struct FmMifSource {
  MifFile file;
  std::unordered_map<uint32_t, FmMifFormat> formats;      // by format id
  std::unordered_map<uint32_t, FmMifVariable> variables;  // by variable id
  // Paragraphs by id: the digest of their format and content as the file
  // holds them, deleted variables counted as the text put in their place.
  std::unordered_map<uint32_t, FmMifDigest> paragraphs;
  // Paragraphs made, or whose content or format changed, since the last
  // write (FmParagraphChanged): the only ones a write looks at. A new one
  // that has nowhere to go in the file yet stays here.
  std::unordered_set<uint32_t> changed;
  std::unordered_map<uint32_t, std::string> deleted;  // variable id -> its replacement text
  std::unordered_map<uint32_t, int32_t> tableIds;     // table id -> its TblID
};
