// FrameMaker interchange files (MIF) as a concrete syntax tree: a reader, a
// writer that gives back the file byte for byte, value readers and edits that
// change only the statements they touch.
//
// A MifFile keeps the whole file in one buffer. Nodes exist only for the
// statements whose token is in the caller's kept set and for the containers
// above them; every other statement is lexed (to find its end) and stays raw
// bytes between kept siblings. Node 0 is the file itself; node links are
// indexes, 0 meaning none.
//
// A node covers, in its buffer: its leading trivia (white space and comments
// before its '<'), its head (from '<' through the token and the values up to
// its first child or its closing), its children with the raw bytes between
// them, its closing '>', and its trailing trivia (spaces and a comment after
// '>' when nothing else follows on that line; the line end is not part of it).
//
// Strings: the text of a MIF string is handed out and taken in UTF-8, with
// FrameMaker's control codes below 0x20 kept as those bytes, as util's
// conversions keep them: 0x08 tab (written \t), 0x09 forced return, 0x11
// hard space (written \x11 ), and so on.
//
// Edits leave the buffer alone: new text goes to `added`, and the writer
// splices it in. Nothing throws; failures come back as a MifError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum MifErrorCode : int {
  MifOk = 0,
  MifNotMif,              // the first statement is neither <MIFFile> nor <Book>
  MifBinary,              // a binary FrameMaker document or book
  MifTooLarge,            // 4 GB or more
  MifUnterminatedString,
  MifUnbalanced,          // a '>' that closes nothing
  MifMissingClose,        // the file ends inside a statement
  MifBadEscape,
  MifMissingToken,        // '<' without a statement name
  MifUnexpectedText,      // text outside any statement
  MifUnterminatedMacro,   // define (... or include (... without its ')'
  MifBadText,             // edit text that is not a sequence of statements
  MifNoString,            // the statement has no string value to set
  MifNotEncodable,        // text the file's version cannot hold
  MifBadNode,             // no such statement, or one already removed
  MifBadValue,            // a statement whose value is not what its meaning needs
  MifTooDeep,             // statements nested deeper than kMifMaxDepth
};

// How deep statements may nest. FrameMaker's own files stay within a few
// dozen levels; the readers above the tree walk it recursively, and a
// corrupt file nested deeper would exhaust their stack.
const size_t kMifMaxDepth = 1000;

struct MifError {
  int code = MifOk;
  uint32_t line = 0;  // 1-based; 0 when no line applies
  std::string message;
};

enum MifNodeFlag : uint16_t {
  MifFlagAdded = 1,     // its offsets are in `added`, not in `bytes`
  MifFlagInserted = 2,  // the first level of an edit's text: written at its anchor
  MifFlagRemoved = 4,
  MifFlagReplaced = 8,  // removed by MifReplace: its leading trivia stays
  MifFlagDirty = 16,    // it or something under it was edited
};

struct MifNode {
  uint32_t lead;    // start of the leading trivia
  uint32_t close;   // offset of the closing '>'
  uint32_t parent;
  uint32_t first;   // first child
  uint32_t next;    // next sibling
  uint16_t token;   // 1 + index in the kept set; 0 for a container kept for its children
  uint16_t flags;
};

// A head rewritten by an edit: added[start, start + size) stands for the
// node's bytes from its '<' up to `end` (the end of the string it changed).
struct MifHead {
  uint32_t start, size, end;
};

struct MifFile {
  std::string bytes;            // the file as read
  std::string added;            // text of edits; every piece followed by an unwritten '\n'
  std::vector<MifNode> nodes;   // nodes[0] is the file
  uint32_t version = 0;         // in hundredths: 700 for 7.00, 1000 for 10.0, 201900 for 2019
  bool book = false;            // <Book> rather than <MIFFile>
  std::string lineEnd = "\n";   // the file's own: "\r\n", "\n" or "\r"
  std::vector<std::string> kept;
  std::vector<uint16_t> keptSlots;  // hash table of 1 + index in kept
  std::unordered_map<uint32_t, MifHead> heads;     // rewritten heads by node
  std::unordered_map<uint32_t, uint32_t> anchors;  // inserted node: where it is written
  mutable std::vector<uint32_t> lineBlocks;        // line ends before each 64 KiB block
};

// ---- Reading ----------------------------------------------------------------------------------

// Reads a whole file. Nodes are made for the statements whose token is one
// of kept[0..keptCount) and for their containers. On failure the file holds
// no nodes.
MifError MifRead(MifFile *file, std::string bytes, const char *const *kept, size_t keptCount);

// What the first statement makes of a file, without reading further:
// MifOk with *book and *version set, MifBinary for a binary FrameMaker file,
// MifNotMif for anything else.
MifError MifReadHeader(std::string_view bytes, bool *book, uint32_t *version);
// Whether the bytes begin as FrameMaker's binary documents and books do; the
// first ten bytes decide.
bool MifIsBinaryFrameMaker(std::string_view bytes);
// "7.00" is 700, "10.0" 1000, "2019" 201900; 0 for anything else.
uint32_t MifVersionValue(std::string_view text);
// MIF 8 and later hold UTF-8 text; earlier versions ASCII with FrameRoman escapes.
inline bool MifVersionIsUtf8(uint32_t version) { return version >= 800; }

// ---- Nodes ------------------------------------------------------------------------------------
// Node arguments are indexes the file gave out. The walks skip removed
// statements and show inserted ones.

uint32_t MifFirstChild(const MifFile *file, uint32_t node);
uint32_t MifNextSibling(const MifFile *file, uint32_t node);
inline uint32_t MifParent(const MifFile *file, uint32_t node) { return file->nodes[node].parent; }
std::string_view MifNodeToken(const MifFile *file, uint32_t node);
uint32_t MifNodeLine(const MifFile *file, uint32_t node);  // 0 for the file and nodes of edits

struct MifSpans {
  uint32_t lead, head, headEnd, close, trailEnd;  // offsets in the node's buffer
};
MifSpans MifNodeSpans(const MifFile *file, uint32_t node);

// ---- Values -----------------------------------------------------------------------------------
// A statement's own values: the words and strings of its head, nested
// statements left out.

struct MifValue {
  std::string_view raw;  // as written; a string with its quotes
  bool string;
};
int MifNodeValue(const MifFile *file, uint32_t node, int index, MifValue *value);
// The first string value as UTF-8 text; 0 when there is none.
int MifNodeString(const MifFile *file, uint32_t node, std::string *text);
// The first value that is not a string, as written ("8", "BodyPage", "1.0\"").
int MifNodeWord(const MifFile *file, uint32_t node, std::string_view *word);
// The first value as a dimension in points: 1 when it is a number with a
// unit, attached ("1.0\"", "12pt") or as the next word ("12.0 pt").
int MifNodePoints(const MifFile *file, uint32_t node, double *points);
// A number and its unit ("" when none) to points; 0 when either is not one.
int MifDimensionToPoints(std::string_view number, std::string_view unit, double *points);

// ---- Strings ----------------------------------------------------------------------------------

// The characters between a string's quotes to UTF-8 text, for a file of the
// given version. Line ends inside the string (wrapped long strings) are dropped.
void MifStringDecode(std::string_view raw, uint32_t version, std::string *text);
// UTF-8 text to a string's inner characters, escaped for the version; MIF 7
// and earlier can hold only FrameRoman's characters. MifNotEncodable names
// the first character that cannot be written.
MifError MifStringEncode(std::string_view text, uint32_t version, std::string *raw);
// FrameRoman text (FrameMaker's control codes below 0x20 kept as they are) to
// UTF-8, and back; a character FrameRoman cannot hold becomes '?' and the
// answer is 0. No converter is needed, unlike util's conversions.
std::string MifFrameRomanToUtf8(std::string_view text);
int MifUtf8ToFrameRoman(std::string_view text, std::string *out);
// The same between a backquote and a straight quote.
MifError MifQuote(std::string_view text, uint32_t version, std::string *quoted);

// ---- Edits ------------------------------------------------------------------------------------
// Text for MifReplace and MifInsert is one or more whole statements. It is
// written in FrameMaker's layout: one space of indent per level, the file's
// line end, a statement holding statements over several lines closed by
// "> # end of Token". `first` (may be null) receives the node of the first
// new statement.

// Sets the first string value of a statement, escaped for the file's version.
MifError MifSetNodeString(MifFile *file, uint32_t node, std::string_view text);
// Removes a statement with its line, so that no blank line is left; a
// comment line before it stays. The first statement of the file, which makes
// it a MIF file, can be neither removed nor replaced.
MifError MifRemove(MifFile *file, uint32_t node);
MifError MifReplace(MifFile *file, uint32_t node, std::string_view text, uint32_t *first);
// Inserts as children of parent after the child `after`, or at the end when after is 0.
MifError MifInsert(MifFile *file, uint32_t parent, uint32_t after, std::string_view text,
                   uint32_t *first);

// ---- Writing ----------------------------------------------------------------------------------

// The sink takes the file in pieces and answers 0 to stop the writing.
typedef int (*MifSink)(void *context, const char *data, size_t size);
int MifWrite(const MifFile *file, MifSink sink, void *context);  // 1 when all was taken
std::string MifWriteString(const MifFile *file);
int MifWriteStream(const MifFile *file, FILE *stream);  // 1 on success
