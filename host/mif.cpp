// The MIF tree: the reader (one pass over the bytes, nodes only for the kept
// statements and their containers), node and value access, the edits and the
// writer, which copies the buffer and splices in what the edits changed.
#include <algorithm>
#include <cstring>

#include "host/mif.h"

namespace {

const uint32_t kLineBlock = 1u << 16;  // granularity of the line-number index

// ---- Bytes ----------------------------------------------------------------------------------

inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
inline bool IsLineEnd(unsigned char c) { return c == '\n' || c == '\r'; }
inline bool IsWhite(unsigned char c) { return IsBlank(c) || IsLineEnd(c); }

struct StopTable {
  bool stop[256];
};

// The bytes that end a token or a bare word.
constexpr StopTable BuildStops() {
  StopTable t{};
  const char stops[] = " \t\r\n<>`#";
  for (int i = 0; stops[i]; i++) t.stop[(unsigned char)stops[i]] = true;
  return t;
}
constexpr StopTable kStops = BuildStops();

uint32_t EndOfLine(const char *b, uint32_t p, uint32_t end) {
  while (p < end && !IsLineEnd(b[p])) p++;
  return p;
}

uint32_t SkipBlanks(const char *b, uint32_t p, uint32_t end) {
  while (p < end && IsBlank(b[p])) p++;
  return p;
}

uint32_t WordEnd(const char *b, uint32_t p, uint32_t end) {
  while (p < end && !kStops.stop[(unsigned char)b[p]]) p++;
  return p;
}

// White space and comments.
uint32_t SkipTrivia(const char *b, uint32_t p, uint32_t end) {
  while (p < end) {
    if (IsWhite(b[p])) p++;
    else if (b[p] == '#') p = EndOfLine(b, p, end);
    else break;
  }
  return p;
}

// The end of what follows a '>' on its line, when that is only spaces and a
// comment; else just past the '>'.
uint32_t TrailingEnd(const char *b, uint32_t close, uint32_t end) {
  uint32_t q = SkipBlanks(b, close + 1, end);
  if (q < end && b[q] == '#') q = EndOfLine(b, q, end);
  return q == end || IsLineEnd(b[q]) ? q : close + 1;
}

// Line ends in b[from, to): LF, CR LF and a lone CR each count once.
uint32_t CountLineEnds(const char *b, uint32_t size, uint32_t from, uint32_t to) {
  uint32_t n = 0;
  const char *e = b + to;
  for (const char *p = b + from; (p = (const char *)memchr(p, '\n', (size_t)(e - p))); p++) n++;
  for (const char *p = b + from; (p = (const char *)memchr(p, '\r', (size_t)(e - p))); p++)
    if (p + 1 == b + size || p[1] != '\n') n++;
  return n;
}

std::string_view TokenAt(const char *b, uint32_t head, uint32_t end) {
  uint32_t token = SkipBlanks(b, head + 1, end);
  return std::string_view(b + token, WordEnd(b, token, end) - token);
}

uint32_t Hash(const char *s, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; i++) h = (h ^ (unsigned char)s[i]) * 16777619u;
  return h;
}

uint16_t KeptId(const MifFile *file, const char *token, size_t n) {
  if (file->keptSlots.empty()) return 0;
  size_t mask = file->keptSlots.size() - 1;
  for (size_t h = Hash(token, n) & mask;; h = (h + 1) & mask) {
    uint16_t slot = file->keptSlots[h];
    if (slot == 0) return 0;
    const std::string &name = file->kept[slot - 1];
    if (name.size() == n && memcmp(name.data(), token, n) == 0) return slot;
  }
}

void SetKept(MifFile *file, const char *const *kept, size_t count) {
  if (count > 0xFFFF) count = 0xFFFF;
  file->kept.assign(kept, kept + count);
  size_t slots = 64;
  while (slots < 2 * count) slots *= 2;
  file->keptSlots.assign(slots, 0);
  for (size_t i = 0; i < count; i++) {
    size_t h = Hash(kept[i], strlen(kept[i])) & (slots - 1);
    while (file->keptSlots[h]) h = (h + 1) & (slots - 1);
    file->keptSlots[h] = (uint16_t)(i + 1);
  }
}

// A short printable view of what is at p, for messages.
std::string Excerpt(const char *b, uint32_t p, uint32_t end) {
  std::string s;
  for (; p < end && s.size() < 20 && !IsWhite(b[p]); p++)
    s += (unsigned char)b[p] >= 0x20 && (unsigned char)b[p] < 0x7F ? b[p] : '?';
  return s;
}

// ---- The lexer ------------------------------------------------------------------------------

// A statement being read.
struct Open {
  uint32_t lead, node, last;  // node 0 while it has none; last: its last child node
  uint16_t token;
};

struct Lexer {
  const MifFile *file;  // the kept set
  const char *b;
  uint32_t begin, end;  // the text is b[begin, end)
  std::vector<MifNode> *nodes;
  uint16_t flags;       // of every node made
  bool fragment;        // an edit's text: statements only, a node for each of the first level
  std::vector<Open> stack;  // stack[0] stands for the container of the text
  size_t made;          // stack[0, made) have nodes
  uint32_t first;       // the first node of the first level; the others follow as siblings
};

MifError LexError(const Lexer &lx, int code, uint32_t at, const std::string &message) {
  MifError error;
  error.code = code;
  error.line = 1 + CountLineEnds(lx.b, lx.end, lx.begin, at);
  error.message = message;
  return error;
}

MifError Unexpected(const Lexer &lx, uint32_t p) {
  return LexError(lx, MifUnexpectedText, p,
                  "expected '<' but found '" + Excerpt(lx.b, p, lx.end) + "'");
}

// Gives nodes to the open statements that have none, outermost first; at is
// where the lexer is. The vector grows towards what the whole text needs at
// the density seen so far, so that it is copied seldom and ends close to full.
// The density counts once a thousand nodes are made: the file's own first
// statement, at offset 0, would otherwise make it a node per byte.
void Materialize(Lexer &lx, uint32_t at) {
  std::vector<MifNode> &nodes = *lx.nodes;
  size_t need = nodes.size() + lx.stack.size() - lx.made;
  if (need > nodes.capacity()) {
    double done = (double)(at - lx.begin + 1) / (double)(lx.end - lx.begin + 1);
    size_t guess = nodes.size() < 1024 ? 1024 : (size_t)((double)nodes.size() / done * 1.1);
    nodes.reserve(std::max(guess, need + nodes.size() / 4));
  }
  for (; lx.made < lx.stack.size(); lx.made++) {
    Open &open = lx.stack[lx.made], &up = lx.stack[lx.made - 1];
    uint32_t index = (uint32_t)nodes.size();
    nodes.push_back(MifNode{open.lead, 0, up.node, 0, 0, open.token, lx.flags});
    if (up.last) nodes[up.last].next = index;
    else if (lx.made == 1) lx.first = index;
    else nodes[up.node].first = index;
    up.last = index;
    open.node = index;
  }
}

// The length of the escape at b[i] in a string that ends at close; 0 when bad.
uint32_t EscapeLength(const char *b, uint32_t i, uint32_t close) {
  if (i + 1 >= close) return 0;
  auto hex = [&](uint32_t from, uint32_t n) {
    for (uint32_t k = from; k < from + n; k++) {
      if (k >= close) return false;
      char c = (char)(b[k] | 0x20);
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
  };
  switch (b[i + 1]) {
    case 't': case '>': case 'q': case 'Q': case '\\': case 'n': return 2;
    case 'x': return hex(i + 2, 2) ? 4 : 0;
    case 'u': return hex(i + 2, 4) ? 6 : 0;
    default: return 0;
  }
}

// A string from its backquote at *p; *p ends past its quote.
MifError SkipString(const Lexer &lx, uint32_t *p) {
  const char *b = lx.b;
  uint32_t start = *p;
  const char *quote = (const char *)memchr(b + start + 1, '\'', lx.end - start - 1);
  if (!quote) {
    uint32_t line = 1 + CountLineEnds(b, lx.end, lx.begin, start);
    return LexError(lx, MifUnterminatedString, start,
                    "unterminated string (started at line " + std::to_string(line) + ")");
  }
  uint32_t close = (uint32_t)(quote - b);
  for (uint32_t s = start + 1;;) {
    const char *slash = (const char *)memchr(b + s, '\\', close - s);
    if (!slash) break;
    uint32_t i = (uint32_t)(slash - b), n = EscapeLength(b, i, close);
    if (n == 0) {
      std::string seen(b + i, i + 1 < close ? 2 : 1);
      return LexError(lx, MifBadEscape, i,
                      "bad escape '" + Excerpt(seen.data(), 0, (uint32_t)seen.size()) + "'");
    }
    s = i + n;
  }
  *p = close + 1;
  return MifError();
}

// A macro line at the top level: define (...) or include (...), kept as written.
MifError SkipMacro(const Lexer &lx, uint32_t *p) {
  const char *b = lx.b;
  uint32_t start = *p, q = start;
  for (const char *word : {"define", "include"}) {
    size_t n = strlen(word);
    if (lx.end - start > n && memcmp(b + start, word, n) == 0 &&
        (IsWhite(b[start + n]) || b[start + n] == '('))
      q = start + (uint32_t)n;
  }
  if (q == start) return Unexpected(lx, start);
  while (q < lx.end && IsWhite(b[q])) q++;
  if (q == lx.end || b[q] != '(') return Unexpected(lx, start);
  for (int depth = 0; q < lx.end; q++) {
    if (b[q] == '`') {
      MifError error = SkipString(lx, &q);
      if (error.code != MifOk) return error;
      q--;
    } else if (b[q] == '(') {
      depth++;
    } else if (b[q] == ')' && --depth == 0) {
      *p = q + 1;
      return MifError();
    }
  }
  uint32_t line = 1 + CountLineEnds(b, lx.end, lx.begin, start);
  return LexError(lx, MifUnterminatedMacro, start,
                  "unterminated macro statement (started at line " + std::to_string(line) + ")");
}

MifError Lex(Lexer &lx) {
  const char *b = lx.b;
  uint32_t p = lx.begin, end = lx.end, run = p;  // run: where the current trivia began
  for (;;) {
    while (p < end) {
      unsigned char c = (unsigned char)b[p];
      if (IsWhite(c)) {
        p++;
      } else if (c == '#') {
        p = EndOfLine(b, p, end);
      } else if ((c == '=' || c == '&') && lx.stack.size() > 1 && p > lx.begin &&
                 IsLineEnd(b[p - 1])) {
        run = p = EndOfLine(b, p, end);  // a facet line of an inset, opaque
      } else {
        break;
      }
    }
    if (p == end) break;
    char c = b[p];
    if (c == '<') {
      uint32_t head = p, token = SkipBlanks(b, p + 1, end);
      p = WordEnd(b, token, end);
      if (p == token)
        return LexError(lx, MifMissingToken, head, "missing statement name after '<'");
      if (lx.stack.size() > kMifMaxDepth)
        return LexError(lx, MifTooDeep, head,
                        "statements nested more than " + std::to_string(kMifMaxDepth) + " deep");
      uint16_t id = KeptId(lx.file, b + token, p - token);
      lx.stack.push_back(Open{run, 0, 0, id});
      if (id || (lx.fragment && lx.stack.size() == 2)) Materialize(lx, head);
      run = p;
    } else if (c == '>') {
      if (lx.stack.size() == 1) return LexError(lx, MifUnbalanced, p, "unbalanced '>'");
      uint32_t node = lx.stack.back().node;
      lx.stack.pop_back();
      if (lx.made > lx.stack.size()) lx.made = lx.stack.size();
      if (node) (*lx.nodes)[node].close = p;
      run = p = TrailingEnd(b, p, end);
    } else if (c == '`' && lx.stack.size() > 1) {
      MifError error = SkipString(lx, &p);
      if (error.code != MifOk) return error;
      run = p;
    } else if (lx.stack.size() > 1) {
      run = p = WordEnd(b, p, end);
    } else {
      MifError error = lx.fragment || c == '`' ? Unexpected(lx, p) : SkipMacro(lx, &p);
      if (error.code != MifOk) return error;
      run = p;
    }
  }
  if (lx.stack.size() > 1) {
    uint32_t head = SkipTrivia(b, lx.stack.back().lead, end);
    MifError error = LexError(lx, MifMissingClose, head, "");
    error.message = "missing '>' at end of file (statement <" +
                    std::string(TokenAt(b, head, end)) + "> opened at line " +
                    std::to_string(error.line) + ")";
    return error;
  }
  return MifError();
}

Lexer MakeLexer(const MifFile *file, const char *b, uint32_t begin, uint32_t end,
                std::vector<MifNode> *nodes, uint32_t container, uint16_t flags, bool fragment) {
  Lexer lx{file, b, begin, end, nodes, flags, fragment, {}, 1, 0};
  lx.stack.push_back(Open{begin, container, 0, 0});
  return lx;
}

const char *LineEndOf(const std::string &bytes) {
  size_t i = bytes.find_first_of("\r\n");
  if (i == std::string::npos || bytes[i] == '\n') return "\n";
  return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? "\r\n" : "\r";
}

// ---- Nodes ----------------------------------------------------------------------------------

struct Text {
  const char *data;
  uint32_t size;
};

Text TextOf(const MifFile *file, uint32_t node) {
  const std::string &s = file->nodes[node].flags & MifFlagAdded ? file->added : file->bytes;
  return Text{s.data(), (uint32_t)s.size()};
}

uint32_t HeadStart(const MifFile *file, uint32_t node) {
  if (node == 0) return 0;
  Text t = TextOf(file, node);
  return SkipTrivia(t.data, file->nodes[node].lead, t.size);
}

uint32_t HeadEnd(const MifFile *file, uint32_t node) {
  for (uint32_t c = file->nodes[node].first; c; c = file->nodes[c].next)
    if (!(file->nodes[c].flags & MifFlagInserted)) return file->nodes[c].lead;
  return file->nodes[node].close;
}

uint32_t TrailEnd(const MifFile *file, uint32_t node) {
  if (node == 0) return (uint32_t)file->bytes.size();
  Text t = TextOf(file, node);
  return TrailingEnd(t.data, file->nodes[node].close, t.size);
}

uint32_t SkipRemoved(const MifFile *file, uint32_t node) {
  while (node && (file->nodes[node].flags & MifFlagRemoved)) node = file->nodes[node].next;
  return node;
}

// Levels below the file: 0 for a statement at the top.
int Level(const MifFile *file, uint32_t node) {
  int level = -1;
  for (; node; node = file->nodes[node].parent) level++;
  return level;
}

// ---- Values ---------------------------------------------------------------------------------

// A head in at most two parts: a rewritten start from `added`, then the rest.
struct Head {
  const char *part[2];
  uint32_t size[2];
  int parts;
};

Head HeadOf(const MifFile *file, uint32_t node) {
  Text t = TextOf(file, node);
  uint32_t start = HeadStart(file, node), end = HeadEnd(file, node);
  auto edited = file->heads.find(node);
  if (edited == file->heads.end()) return Head{{t.data + start, nullptr}, {end - start, 0}, 1};
  const MifHead &h = edited->second;
  return Head{{file->added.data() + h.start, t.data + h.end}, {h.size, end - h.end}, 2};
}

enum ValueKind { AnyValue, StringValue, WordValue };

struct ValueAt {
  int part;
  uint32_t offset, size;
  bool string;
};

// The index-th value of the kind among the head's own values.
int FindValue(const Head &head, ValueKind kind, int index, ValueAt *out) {
  int seen = 0;
  for (int part = 0; part < head.parts; part++) {
    const char *b = head.part[part];
    uint32_t n = head.size[part], p = 0;
    if (part == 0 && n > 0) p = WordEnd(b, SkipBlanks(b, 1, n), n);  // '<' and the token
    for (int depth = 0; p < n;) {
      char c = b[p];
      uint32_t start = p;
      bool isString = false;
      if (IsWhite(c)) {
        p++;
        continue;
      } else if (c == '#' || ((c == '=' || c == '&') && p > 0 && IsLineEnd(b[p - 1]))) {
        p = EndOfLine(b, p, n);
        continue;
      } else if (c == '<') {
        depth++;
        p = WordEnd(b, SkipBlanks(b, p + 1, n), n);
        continue;
      } else if (c == '>') {
        depth--;
        p++;
        continue;
      } else if (c == '`') {
        const char *quote = (const char *)memchr(b + p, '\'', n - p);
        p = quote ? (uint32_t)(quote - b) + 1 : n;
        isString = true;
      } else {
        p = WordEnd(b, p, n);
      }
      if (depth > 0 || (kind == StringValue && !isString) || (kind == WordValue && isString))
        continue;
      if (seen++ == index) {
        *out = ValueAt{part, start, p - start, isString};
        return 1;
      }
    }
  }
  return 0;
}

// ---- Edits ----------------------------------------------------------------------------------

MifError Failure(int code, const char *message) {
  MifError error;
  error.code = code;
  error.message = message;
  return error;
}

// A statement that can be edited: it exists, is not the file, and neither it
// nor a container of it was removed.
bool Editable(const MifFile *file, uint32_t node) {
  if (node == 0 || node >= file->nodes.size()) return false;
  for (; node; node = file->nodes[node].parent)
    if (file->nodes[node].flags & MifFlagRemoved) return false;
  return true;
}

// The file's first statement, <MIFFile> or <Book>, which makes it a MIF file.
bool IsHeader(const MifFile *file, uint32_t node) {
  const std::string &b = file->bytes;
  uint32_t start = b.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  return file->nodes[node].parent == 0 && !(file->nodes[node].flags & MifFlagAdded) &&
         HeadStart(file, node) == SkipTrivia(b.data(), start, (uint32_t)b.size());
}

void MarkDirty(MifFile *file, uint32_t node) {
  for (;; node = file->nodes[node].parent) {
    if (file->nodes[node].flags & MifFlagDirty) return;
    file->nodes[node].flags |= MifFlagDirty;
    if (node == 0) return;
  }
}

// Whether `added` can take more text and still be addressed by offsets.
bool Fits(const MifFile *file, size_t more) {
  return file->added.size() + more + 1 < 0xFFFFFFFFu;
}

uint32_t AddText(MifFile *file, const std::string &text) {
  uint32_t start = (uint32_t)file->added.size();
  file->added += text;
  file->added += '\n';  // lets a trailing comment at the end be read as ending its line
  return start;
}

// One unit of an edit's text, for laying it out.
struct Piece {
  enum Kind : uint8_t { Open, Close, Value, Facet } kind;
  bool holder;  // an Open whose statement holds statements or facet lines
  uint32_t start, size;
};

std::vector<Piece> Pieces(const std::string &t) {
  std::vector<Piece> pieces;
  std::vector<size_t> opened;
  const char *b = t.data();
  uint32_t n = (uint32_t)t.size();
  for (uint32_t p = 0; p < n;) {
    char c = b[p];
    uint32_t start = p;
    if (IsWhite(c)) {
      p++;
    } else if (c == '#') {
      p = EndOfLine(b, p, n);
    } else if ((c == '=' || c == '&') && !opened.empty() && p > 0 && IsLineEnd(b[p - 1])) {
      p = EndOfLine(b, p, n);
      pieces[opened.back()].holder = true;
      pieces.push_back(Piece{Piece::Facet, false, start, p - start});
    } else if (c == '<') {
      uint32_t token = SkipBlanks(b, p + 1, n);
      p = WordEnd(b, token, n);
      if (!opened.empty()) pieces[opened.back()].holder = true;
      opened.push_back(pieces.size());
      pieces.push_back(Piece{Piece::Open, false, token, p - token});
    } else if (c == '>') {
      opened.pop_back();
      pieces.push_back(Piece{Piece::Close, false, p++, 1});
    } else {
      if (c == '`') p = (uint32_t)t.find('\'', p) + 1;
      else p = WordEnd(b, p, n);
      pieces.push_back(Piece{Piece::Value, false, start, p - start});
    }
  }
  return pieces;
}

// Lays out checked statement text the way FrameMaker writes it, its
// statements at the given level. With newLine the first statement starts a
// new line too. Without endComment the last closing has no "# end of"
// comment, for text that more follows on its last line.
std::string Layout(const std::string &t, int level, const std::string &eol, bool newLine,
                   bool endComment) {
  struct Nest {
    size_t open;
    bool holder, inner, values;  // inner: a statement or facet line already written in it
  };
  std::vector<Piece> pieces = Pieces(t);
  std::vector<Nest> levels;
  std::string out;
  auto line = [&](size_t indent) { out += eol + std::string(indent, ' '); };
  bool first = true;
  for (size_t i = 0; i < pieces.size(); i++) {
    const Piece &piece = pieces[i];
    std::string_view text(t.data() + piece.start, piece.size);
    size_t indent = (size_t)level + levels.size();
    Nest *up = levels.empty() ? nullptr : &levels.back();
    if (piece.kind == Piece::Open || piece.kind == Piece::Facet) {
      if (up && !up->inner) out += ' ';
      if (up) up->inner = true;
    }
    switch (piece.kind) {
      case Piece::Open:
        if (up || newLine || !first) line(indent);
        first = false;
        out += '<';
        out += text;
        levels.push_back(Nest{i, piece.holder, false, false});
        break;
      case Piece::Facet:
        out += eol;
        out += text;
        break;
      case Piece::Value:
        if (up->inner) line(indent);
        else out += ' ';
        out += text;
        up->values = true;
        break;
      case Piece::Close:
        if (up->holder) {
          line(indent - 1);
          out += '>';
          if (i + 1 < pieces.size() || endComment) {
            out += " # end of ";
            out.append(t, pieces[up->open].start, pieces[up->open].size);
          }
        } else {
          out += up->values ? ">" : " >";
        }
        levels.pop_back();
        break;
    }
  }
  return out;
}

// Checks an edit's text and lays it out for statements at the given level,
// to be written at `at` in the text of `place`.
MifError PrepareText(const MifFile *file, std::string_view text, int level, bool newLine,
                     uint32_t place, uint32_t at, std::string *out) {
  std::string t(text);
  if (t.size() >= 0xFFFFFFFFu) return Failure(MifTooLarge, "text too large");
  std::vector<MifNode> scratch(1);  // node 0 stands for the container
  Lexer lx = MakeLexer(file, t.data(), 0, (uint32_t)t.size(), &scratch, 0, 0, true);
  MifError error = Lex(lx);
  if (error.code != MifOk) return error;
  if (lx.first == 0) return Failure(MifBadText, "no statement in the text");
  Text rest = TextOf(file, place);
  uint32_t q = SkipBlanks(rest.data, at, rest.size);
  *out = Layout(t, level, file->lineEnd, newLine, q == rest.size || IsLineEnd(rest.data[q]));
  return error;
}

// Reads laid-out text into nodes of parent, written at anchor in the
// parent's text; they are chained from *first to *last, not yet linked in.
MifError AddStatements(MifFile *file, uint32_t parent, uint32_t anchor, const std::string &text,
                       uint32_t *first, uint32_t *last) {
  if (!Fits(file, text.size())) return Failure(MifTooLarge, "too much edited text");
  size_t nodeCount = file->nodes.size(), addedSize = file->added.size();
  uint32_t start = AddText(file, text);
  Lexer lx = MakeLexer(file, file->added.data(), start, start + (uint32_t)text.size(),
                       &file->nodes, parent, MifFlagAdded, true);
  MifError error = Lex(lx);
  if (error.code != MifOk) {
    file->nodes.resize(nodeCount);
    file->added.resize(addedSize);
    return error;
  }
  *first = lx.first;
  *last = lx.stack[0].last;
  for (uint32_t n = *first;; n = file->nodes[n].next) {
    file->nodes[n].flags |= MifFlagInserted;
    file->anchors[n] = anchor;
    if (n == *last) break;
  }
  return error;
}

// Where text inserted after a child, or at the end of a statement without
// children, is written.
uint32_t AnchorAfter(const MifFile *file, uint32_t parent, uint32_t child) {
  if (child) {
    auto anchor = file->anchors.find(child);
    return anchor != file->anchors.end() ? anchor->second : TrailEnd(file, child);
  }
  if (parent == 0) return (uint32_t)file->bytes.size();
  Text t = TextOf(file, parent);
  uint32_t head = HeadStart(file, parent), q = file->nodes[parent].close;
  while (q > head && IsBlank(t.data[q - 1])) q--;
  if (q > head && t.data[q - 1] == '\n') q--;
  if (q > head && t.data[q - 1] == '\r') q--;
  return IsLineEnd(t.data[q]) ? q : file->nodes[parent].close;
}

// ---- Writing --------------------------------------------------------------------------------

struct Output {
  MifSink sink;
  void *context;
  const std::string *lineEnd;
  std::string buffer;         // small pieces, gathered
  bool ok;
  bool afterComment;          // what was written last ends in a comment
};

void Flush(Output *out) {
  if (out->ok && !out->buffer.empty())
    out->ok = out->sink(out->context, out->buffer.data(), out->buffer.size()) != 0;
  out->buffer.clear();
}

void Put(Output *out, const char *data, size_t size) {
  if (!out->ok || size == 0) return;
  if (out->afterComment) {  // a comment must not run on into what comes next
    out->afterComment = false;
    if (!IsLineEnd(data[0])) Put(out, out->lineEnd->data(), out->lineEnd->size());
  }
  if (size >= 4096) {  // large runs go straight through
    Flush(out);
    out->ok = out->ok && out->sink(out->context, data, size) != 0;
    return;
  }
  if (out->buffer.size() + size > (1u << 16)) Flush(out);
  out->buffer.append(data, size);
}

void Put(Output *out, Text t, uint32_t from, uint32_t to) {
  if (to > from) Put(out, t.data + from, to - from);
}

struct Range {
  uint32_t start, end;
};

bool IsEndComment(std::string_view trailing, std::string_view token) {
  size_t i = 0;
  while (i < trailing.size() && IsBlank(trailing[i])) i++;
  trailing.remove_prefix(i);
  std::string expected = "# end of " + std::string(token);
  if (trailing.substr(0, expected.size()) != expected) return false;
  for (char c : trailing.substr(expected.size()))
    if (!IsBlank(c)) return false;
  return true;
}

// Where the bytes a replaced statement gives up end: its trailing comment
// goes with it when that is FrameMaker's "# end of" its token.
uint32_t ReplacedEnd(const MifFile *file, uint32_t node) {
  const MifNode &n = file->nodes[node];
  Text t = TextOf(file, node);
  uint32_t trail = TrailEnd(file, node);
  std::string_view trailing(t.data + n.close + 1, trail - n.close - 1);
  return IsEndComment(trailing, MifNodeToken(file, node)) ? trail : n.close + 1;
}

// The bytes a removed statement takes with it: its line when it has one to
// itself, else itself and the spaces on one side.
Range Cut(const MifFile *file, uint32_t node) {
  const MifNode &n = file->nodes[node];
  Text t = TextOf(file, node);
  uint32_t head = HeadStart(file, node), trail = TrailEnd(file, node);
  if (n.flags & MifFlagReplaced) return Range{head, ReplacedEnd(file, node)};
  uint32_t b = head;
  while (b > n.lead && IsBlank(t.data[b - 1])) b--;
  bool lineStart = b == 0 || IsLineEnd(t.data[b - 1]);
  bool lineEnd = trail == t.size || IsLineEnd(t.data[trail]);
  if (!lineStart) return Range{b, trail};  // something before it on its line
  if (!lineEnd) return Range{head, SkipBlanks(t.data, trail, t.size)};
  if (b > n.lead) {  // the line end before it goes too
    b--;
    if (t.data[b] == '\n' && b > n.lead && t.data[b - 1] == '\r') b--;
  } else if (trail < t.size) {  // nothing before it: the line end after it goes
    trail += t.data[trail] == '\r' && trail + 1 < t.size && t.data[trail + 1] == '\n' ? 2 : 1;
  }
  return Range{b, trail};
}

// Whether a statement's trailing trivia holds a comment: once edits have
// moved things, what follows it need not be a line end any more.
bool EndsInComment(const MifFile *file, uint32_t node) {
  if (node == 0) return false;
  Text t = TextOf(file, node);
  uint32_t from = file->nodes[node].close + 1, trail = TrailEnd(file, node);
  return trail > from && memchr(t.data + from, '#', trail - from);
}

struct Frame {
  uint32_t node, cursor, child;  // cursor: written up to there in the node's text
};

// Starts writing a statement from its '<': all at once when nothing in it
// changed, else its head and then its children one by one.
void Enter(const MifFile *file, uint32_t node, Output *out, std::vector<Frame> *frames) {
  Text t = TextOf(file, node);
  uint32_t head = HeadStart(file, node);
  if (!(file->nodes[node].flags & MifFlagDirty)) {
    Put(out, t, head, TrailEnd(file, node));
    out->afterComment = EndsInComment(file, node);
    return;
  }
  auto edited = file->heads.find(node);
  if (edited != file->heads.end()) {
    const MifHead &h = edited->second;
    Put(out, file->added.data() + h.start, h.size);
    head = h.end;
  }
  frames->push_back(Frame{node, head, file->nodes[node].first});
}

}  // namespace

// ---- Reading ----------------------------------------------------------------------------------

bool MifIsBinaryFrameMaker(std::string_view bytes) {
  for (std::string_view binary : {"<MakerFile", "<BookFile", "<MakerDoc"})
    if (bytes.substr(0, binary.size()) == binary) return true;
  return false;
}

MifError MifReadHeader(std::string_view bytes, bool *book, uint32_t *version) {
  const char *b = bytes.data();
  uint32_t size = (uint32_t)std::min(bytes.size(), (size_t)0xFFFFFFFEu);
  MifError error;
  error.line = 1;
  *book = false;
  *version = 0;
  if (MifIsBinaryFrameMaker(bytes)) {
    error.code = MifBinary;
    error.message = "binary FrameMaker file";
    return error;
  }
  uint32_t p = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  p = SkipTrivia(b, p, size);
  if (p < size && b[p] == '<') {
    std::string_view token = TokenAt(b, p, size);
    uint32_t value = SkipBlanks(b, (uint32_t)(token.data() + token.size() - b), size);
    if (token == "MIFFile" || token == "Book") {
      *book = token == "Book";
      *version = MifVersionValue(std::string_view(b + value, WordEnd(b, value, size) - value));
    }
  }
  if (*version == 0) {
    *book = false;
    error.code = MifNotMif;
    error.line = 1 + CountLineEnds(b, size, 0, p);
    error.message = "not a MIF file";
    return error;
  }
  return MifError();
}

MifError MifRead(MifFile *file, std::string bytes, const char *const *kept, size_t keptCount) {
  *file = MifFile();
  file->bytes = std::move(bytes);
  SetKept(file, kept, keptCount);
  if (file->bytes.size() >= 0xFFFFFFFFu) return Failure(MifTooLarge, "file too large");
  MifError error = MifReadHeader(file->bytes, &file->book, &file->version);
  if (error.code != MifOk) return error;
  file->lineEnd = LineEndOf(file->bytes);
  uint32_t size = (uint32_t)file->bytes.size();
  file->nodes.push_back(MifNode{0, size, 0, 0, 0, 0, 0});
  Lexer lx = MakeLexer(file, file->bytes.data(), 0, size, &file->nodes, 0, 0, false);
  error = Lex(lx);
  if (error.code != MifOk) {
    std::vector<MifNode>().swap(file->nodes);
    return error;
  }
  file->nodes[0].first = lx.first;
  if (file->nodes.capacity() - file->nodes.size() > file->nodes.size() / 8)
    file->nodes.shrink_to_fit();
  return error;
}

// ---- Nodes ------------------------------------------------------------------------------------

uint32_t MifFirstChild(const MifFile *file, uint32_t node) {
  return SkipRemoved(file, file->nodes[node].first);
}

uint32_t MifNextSibling(const MifFile *file, uint32_t node) {
  return SkipRemoved(file, file->nodes[node].next);
}

std::string_view MifNodeToken(const MifFile *file, uint32_t node) {
  if (node == 0) return std::string_view();
  Text t = TextOf(file, node);
  return TokenAt(t.data, HeadStart(file, node), t.size);
}

uint32_t MifNodeLine(const MifFile *file, uint32_t node) {
  if (node == 0 || (file->nodes[node].flags & MifFlagAdded)) return 0;
  const char *b = file->bytes.data();
  uint32_t size = (uint32_t)file->bytes.size();
  std::vector<uint32_t> &blocks = file->lineBlocks;
  if (blocks.empty()) {
    blocks.push_back(0);
    for (uint32_t k = kLineBlock; k <= size; k += kLineBlock)
      blocks.push_back(blocks.back() + CountLineEnds(b, size, k - kLineBlock, k));
  }
  uint32_t at = HeadStart(file, node), block = at / kLineBlock;
  return 1 + blocks[block] + CountLineEnds(b, size, block * kLineBlock, at);
}

MifSpans MifNodeSpans(const MifFile *file, uint32_t node) {
  const MifNode &n = file->nodes[node];
  return MifSpans{n.lead, HeadStart(file, node), HeadEnd(file, node), n.close,
                  TrailEnd(file, node)};
}

// ---- Values -----------------------------------------------------------------------------------

int MifNodeValue(const MifFile *file, uint32_t node, int index, MifValue *value) {
  Head head = HeadOf(file, node);
  ValueAt at;
  if (node == 0 || !FindValue(head, AnyValue, index, &at)) return 0;
  *value = MifValue{std::string_view(head.part[at.part] + at.offset, at.size), at.string};
  return 1;
}

int MifNodeString(const MifFile *file, uint32_t node, std::string *text) {
  Head head = HeadOf(file, node);
  ValueAt at;
  if (node == 0 || !FindValue(head, StringValue, 0, &at) || at.size < 2) return 0;
  MifStringDecode(std::string_view(head.part[at.part] + at.offset + 1, at.size - 2),
                  file->version, text);
  return 1;
}

int MifNodeWord(const MifFile *file, uint32_t node, std::string_view *word) {
  Head head = HeadOf(file, node);
  ValueAt at;
  if (node == 0 || !FindValue(head, WordValue, 0, &at)) return 0;
  *word = std::string_view(head.part[at.part] + at.offset, at.size);
  return 1;
}

int MifNodePoints(const MifFile *file, uint32_t node, double *points) {
  MifValue number, unit;
  if (!MifNodeValue(file, node, 0, &number) || number.string) return 0;
  if (MifDimensionToPoints(number.raw, std::string_view(), points)) return 1;
  return MifNodeValue(file, node, 1, &unit) && !unit.string &&
         MifDimensionToPoints(number.raw, unit.raw, points);
}

// ---- Edits ------------------------------------------------------------------------------------

MifError MifSetNodeString(MifFile *file, uint32_t node, std::string_view text) {
  if (!Editable(file, node)) return Failure(MifBadNode, "no such statement");
  Head head = HeadOf(file, node);
  ValueAt at;
  if (!FindValue(head, StringValue, 0, &at))
    return Failure(MifNoString, "the statement has no string value");
  std::string quoted;
  MifError error = MifQuote(text, file->version, &quoted);
  if (error.code != MifOk) return error;
  // The new head runs from '<' to the end of the new string and stands for
  // the old bytes up to the end of the old one.
  std::string start(head.part[0], at.part == 0 ? at.offset : head.size[0]);
  if (at.part == 1) start.append(head.part[1], at.offset);
  uint32_t end;
  auto edited = file->heads.find(node);
  if (edited == file->heads.end()) end = HeadStart(file, node) + at.offset + at.size;
  else if (at.part == 0) end = edited->second.end;
  else end = edited->second.end + at.offset + at.size;
  start += quoted;
  if (!Fits(file, start.size())) return Failure(MifTooLarge, "too much edited text");
  file->heads[node] = MifHead{AddText(file, start), (uint32_t)start.size(), end};
  MarkDirty(file, node);
  return error;
}

MifError MifRemove(MifFile *file, uint32_t node) {
  if (!Editable(file, node)) return Failure(MifBadNode, "no such statement");
  if (IsHeader(file, node)) return Failure(MifBadNode, "the first statement cannot go");
  file->nodes[node].flags |= MifFlagRemoved;
  MarkDirty(file, node);
  return MifError();
}

MifError MifReplace(MifFile *file, uint32_t node, std::string_view text, uint32_t *first) {
  if (!Editable(file, node)) return Failure(MifBadNode, "no such statement");
  if (IsHeader(file, node)) return Failure(MifBadNode, "the first statement cannot go");
  MifNode n = file->nodes[node];
  // The new statements follow the old one, which is skipped when writing: an
  // inserted one with all its text, any other from its '<' to its end.
  bool inserted = n.flags & MifFlagInserted;
  uint32_t anchor = inserted ? file->anchors[node] : ReplacedEnd(file, node);
  std::string laid;
  MifError error =
      PrepareText(file, text, Level(file, node), false, inserted ? n.parent : node, anchor, &laid);
  if (error.code != MifOk) return error;
  if (inserted)  // its leading trivia is its own text: the new text takes it over
    laid.insert(0, file->added, n.lead, HeadStart(file, node) - n.lead);
  uint32_t begin, end;
  error = AddStatements(file, n.parent, anchor, laid, &begin, &end);
  if (error.code != MifOk) return error;
  file->nodes[end].next = n.next;
  file->nodes[node].next = begin;
  file->nodes[node].flags |= MifFlagRemoved | MifFlagReplaced;
  MarkDirty(file, node);
  if (first) *first = begin;
  return error;
}

MifError MifInsert(MifFile *file, uint32_t parent, uint32_t after, std::string_view text,
                   uint32_t *first) {
  bool parentOk = parent == 0 || Editable(file, parent);
  if (!parentOk || parent >= file->nodes.size() ||
      (after && (!Editable(file, after) || file->nodes[after].parent != parent)))
    return Failure(MifBadNode, "no such statement");
  uint32_t last = after;
  if (!after)
    for (uint32_t c = file->nodes[parent].first; c; c = file->nodes[c].next) last = c;
  uint32_t anchor = AnchorAfter(file, parent, last);
  std::string laid;
  MifError error = PrepareText(file, text, Level(file, parent) + 1, true, parent, anchor, &laid);
  if (error.code != MifOk) return error;
  uint32_t begin, end;
  error = AddStatements(file, parent, anchor, laid, &begin, &end);
  if (error.code != MifOk) return error;
  uint32_t *link = last ? &file->nodes[last].next : &file->nodes[parent].first;
  file->nodes[end].next = *link;
  *link = begin;
  MarkDirty(file, parent);
  if (first) *first = begin;
  return error;
}

// ---- Writing ----------------------------------------------------------------------------------

int MifWrite(const MifFile *file, MifSink sink, void *context) {
  Output out{sink, context, &file->lineEnd, std::string(), true, false};
  if (file->nodes.empty() || !(file->nodes[0].flags & MifFlagDirty)) {
    Put(&out, file->bytes.data(), file->bytes.size());
    Flush(&out);
    return out.ok;
  }
  std::vector<Frame> frames{Frame{0, 0, file->nodes[0].first}};
  while (!frames.empty() && out.ok) {
    Frame &frame = frames.back();
    Text t = TextOf(file, frame.node);
    if (frame.child == 0) {
      Put(&out, t, frame.cursor, TrailEnd(file, frame.node));
      out.afterComment = EndsInComment(file, frame.node);
      frames.pop_back();
      continue;
    }
    uint32_t child = frame.child;
    const MifNode &c = file->nodes[child];
    frame.child = c.next;
    if (c.flags & MifFlagInserted) {  // its own text, at its anchor
      uint32_t anchor = file->anchors.at(child);
      Put(&out, t, frame.cursor, anchor);
      frame.cursor = std::max(frame.cursor, anchor);
      if (c.flags & MifFlagRemoved) continue;
      Put(&out, TextOf(file, child), c.lead, HeadStart(file, child));
      Enter(file, child, &out, &frames);
    } else if (c.flags & MifFlagRemoved) {
      Range cut = Cut(file, child);
      Put(&out, t, frame.cursor, cut.start);
      frame.cursor = std::max(frame.cursor, cut.end);
    } else if (c.flags & MifFlagDirty) {
      Put(&out, t, frame.cursor, HeadStart(file, child));
      frame.cursor = TrailEnd(file, child);
      Enter(file, child, &out, &frames);
    }
  }
  Flush(&out);
  return out.ok;
}

std::string MifWriteString(const MifFile *file) {
  std::string s;
  s.reserve(file->bytes.size() + file->added.size());
  MifWrite(file, [](void *context, const char *data, size_t size) {
    static_cast<std::string *>(context)->append(data, size);
    return 1;
  }, &s);
  return s;
}

int MifWriteStream(const MifFile *file, FILE *stream) {
  return MifWrite(file, [](void *context, const char *data, size_t size) {
    return (int)(fwrite(data, 1, size, static_cast<FILE *>(context)) == size);
  }, stream);
}
