// The formatter and its three sinks.
#include "util/print.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "util/console.h"
#include "util/encoding.h"
#include "util/mbstr.h"
#include "util/memory.h"
#include "util/str.h"

// ---- Sinks -------------------------------------------------------------------

uint32_t ChannelSink(void *channel, const char *bytes, uint32_t count) {
  return ChannelWrite(bytes, 1, count, static_cast<Channel *>(channel));
}

// A piece that ends its string goes to the console whole; a piece out of the
// middle of a format goes in chunks of at most 255 bytes, cut between
// characters. Empty pieces are not sent.
uint32_t ConsoleSink(void *, const char *bytes, uint32_t count) {
  if (count == 0) return 0;
  if (bytes[count] == 0) {
    ConsoleWrite(bytes);
    return count;
  }
  char chunk[256];
  for (uint32_t done = 0; done < count;) {
    uint32_t take = count - done < 255 ? count - done : 255;
    uint32_t copied = MbStrCopyN(chunk, bytes + done, take + 1, ProcessEncodingId());
    if (copied == 0) break;
    ConsoleWrite(chunk);
    done += copied;
  }
  return count;
}

// A piece that does not fit is cut between characters, and the text ends
// there: a later piece must not fill the room a character did not fit in.
uint32_t StringSink(void *context, const char *bytes, uint32_t count) {
  StringCursor *cursor = static_cast<StringCursor *>(context);
  if (!cursor->position) return 0;
  uint32_t take = count < cursor->room ? count : cursor->room;
  uint32_t copied = MbStrCopyN(cursor->position, bytes, take + 1, ProcessEncodingId());
  cursor->position += copied;
  cursor->room = count > cursor->room ? 0 : cursor->room - copied;
  return copied;
}

// ---- One conversion --------------------------------------------------------------

static const char kConversions[] = "dioxXucsfeEgGp%nC";
static const uint32_t kDirectiveRoom = 320;  // the working area of one directive
static const uint32_t kFirstOutput = 256;

// The text of one conversion: a 256-byte buffer at first, grown on the heap
// when a conversion needs more, freed when the call ends.
struct Output {
  char *data;
  uint32_t size;
  char first[kFirstOutput];
};

static bool MakeRoom(Output *out, uint64_t needed) {
  if (needed <= out->size) return true;
  if (needed > INT32_MAX) return false;
  bool grown = out->data != out->first;
  void *data = grown ? MemRealloc(out->data, (uint32_t)needed, 0) : MemAlloc((uint32_t)needed, 0);
  if (!data) return false;
  out->data = static_cast<char *>(data);
  out->size = (uint32_t)needed;
  return true;
}

enum Length { LengthNone, LengthChar, LengthShort, LengthLong, LengthLongLong, LengthSize,
              LengthMax, LengthDiff, LengthDouble };

// What a complete directive says: "%", flags, width, precision, length
// and the conversion letter, in that order and nothing else.
struct Directive {
  bool valid;
  uint64_t width;
  int64_t precision;  // -1: none
  Length length;
  char letter;
};

static uint64_t Digits(const char **p) {
  uint64_t value = 0;
  for (; **p >= '0' && **p <= '9'; (*p)++)
    if (value < INT32_MAX) value = value * 10 + (uint64_t)(**p - '0');
  return value;
}

static const struct {
  const char *text;
  Length length;
} kLengths[] = {{"hh", LengthChar}, {"h", LengthShort}, {"ll", LengthLongLong},
                {"l", LengthLong},  {"L", LengthDouble}, {"z", LengthSize},
                {"j", LengthMax},   {"t", LengthDiff}};

// The length that begins at *p, which is stepped over.
static Length LengthAt(const char **p) {
  for (const auto &entry : kLengths)
    if (StrPrefix(*p, entry.text)) {
      *p += StrLength(entry.text);
      return entry.length;
    }
  return LengthNone;
}

// The length that ends just before the letter.
static Length LengthBefore(const char *start, const char *letter) {
  for (const auto &entry : kLengths) {
    size_t n = strlen(entry.text);
    if ((size_t)(letter - start) > n && memcmp(letter - n, entry.text, n) == 0) return entry.length;
  }
  return LengthNone;
}

// Which lengths a conversion letter may carry.
static bool LengthFits(char letter, Length length) {
  if (strchr("diouxXn", letter)) return length != LengthDouble;
  if (strchr("eEfgG", letter)) return length == LengthNone || length == LengthLong || length == LengthDouble;
  return length == LengthNone;
}

static Directive ParseDirective(const char *directive) {
  Directive s = {false, 0, -1, LengthNone, 0};
  const char *p = directive + 1;
  while (*p && strchr("-+ #0", *p)) p++;
  s.width = Digits(&p);
  if (*p == '.') {
    p++;
    s.precision = (int64_t)Digits(&p);
  }
  s.length = LengthAt(&p);
  s.letter = *p;
  s.valid = *p && p[1] == 0 && strchr(kConversions, *p) && LengthFits(*p, s.length);
  return s;
}

// Formats one value with a directive whose type matches it.
template <typename T>
static bool FormatValue(Output *out, const char *directive, T value) {
  int n = snprintf(nullptr, 0, directive, value);
  if (n < 0) {
    out->data[0] = 0;  // nothing the C library can print
    return true;
  }
  if (!MakeRoom(out, (uint64_t)n + 1)) return false;
  snprintf(out->data, out->size, directive, value);
  return true;
}

template <typename Signed, typename Unsigned>
static bool FormatInteger(Output *out, const char *directive, char letter, va_list *args) {
  if (letter == 'd' || letter == 'i') return FormatValue(out, directive, va_arg(*args, Signed));
  return FormatValue(out, directive, va_arg(*args, Unsigned));
}

// Integers take the argument type that their length names.
static bool FormatNumber(Output *out, const char *directive, const Directive &s, va_list *args) {
  switch (s.length) {
    case LengthLong: return FormatInteger<long, unsigned long>(out, directive, s.letter, args);
    case LengthLongLong:
      return FormatInteger<long long, unsigned long long>(out, directive, s.letter, args);
    case LengthSize: return FormatInteger<ptrdiff_t, size_t>(out, directive, s.letter, args);
    case LengthMax: return FormatInteger<intmax_t, uintmax_t>(out, directive, s.letter, args);
    case LengthDiff: return FormatInteger<ptrdiff_t, size_t>(out, directive, s.letter, args);
    default: return FormatInteger<int, unsigned>(out, directive, s.letter, args);
  }
}

// The room a string conversion needs: the width, or the string as far as the
// precision lets it, whichever is more, and the terminator.
static uint64_t StringRoom(const Directive &s, const char *text) {
  uint64_t length = StrLength(text);
  if (s.precision >= 0 && (uint64_t)s.precision < length) length = (uint64_t)s.precision;
  return (s.width > length ? s.width : length) + 1;
}

static bool FormatString(Output *out, const char *directive, const Directive &s, const char *text) {
  if (!text) text = "";
  if (!MakeRoom(out, StringRoom(s, text))) return false;
  snprintf(out->data, out->size, directive, text);
  return true;
}

// "%C": the whole UTF-8 sequence at ch when the process encoding is UTF-8
// (never past a terminator), else nothing.
static void CharacterText(const char *ch, char text[5]) {
  text[0] = 0;
  if (!ch || ProcessEncodingId() != EncodingUtf8) return;
  int length = Utf8SequenceLength((uint8_t)ch[0]);
  int i = 0;
  while (i < length && i < 4 && ch[i]) text[i] = ch[i], i++;
  text[i] = 0;
}

// Stores the running count through the argument of "%n". No code in the
// project passes a format that is not a string literal of its own, so this
// pointer is always the caller's own variable, never one named by outside text.
static void StoreCount(const Directive &s, va_list *args, int32_t count) {
  void *target = va_arg(*args, void *);
  if (!target) return;
  switch (s.length) {
    case LengthChar: *static_cast<signed char *>(target) = (signed char)count; break;
    case LengthShort: *static_cast<int16_t *>(target) = (int16_t)count; break;
    case LengthLongLong:
    case LengthMax: *static_cast<int64_t *>(target) = count; break;
    default: *static_cast<int32_t *>(target) = count;
  }
}

// Takes the argument a directive would take, without printing it.
static void SkipArgument(const Directive &s, va_list *args) {
  switch (s.letter) {
    case 'e': case 'E': case 'f': case 'g': case 'G':
      if (s.length == LengthDouble) (void)va_arg(*args, long double);
      else (void)va_arg(*args, double);
      break;
    case 's': case 'C': case 'p': case 'n': (void)va_arg(*args, void *); break;
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c':
      if (s.length == LengthLong) (void)va_arg(*args, long);
      else if (s.length >= LengthLongLong && s.length <= LengthDiff) (void)va_arg(*args, long long);
      else (void)va_arg(*args, int);
      break;
    default: break;  // "%" takes nothing
  }
}

// Builds the working directive from the text [start, end): every "*"
// becomes the decimal text of the next argument (a negative precision is
// left out, as C treats it). False when it does not fit the working area;
// the arguments are taken all the same.
static bool WorkingDirective(const char *start, const char *end, va_list *args, char *directive) {
  uint32_t o = 0;
  bool fits = true;
  for (const char *p = start; p < end; p++) {
    char text[16];
    if (*p == '*') {
      long value = va_arg(*args, int);
      bool dropPrecision = value < 0 && o > 0 && directive[o - 1] == '.';
      if (dropPrecision) o--;
      snprintf(text, sizeof text, "%ld", value);
      if (dropPrecision) text[0] = 0;
    } else {
      text[0] = *p, text[1] = 0;
    }
    uint32_t n = StrLength(text);
    if (o + n >= kDirectiveRoom) fits = false;
    if (fits) memcpy(directive + o, text, n), o += n;
  }
  directive[fits ? o : 0] = 0;
  return fits;
}

// Formats one complete directive into out. Returns false when the output
// buffer cannot grow; *literal is set when the directive cannot be
// formatted and is to be printed as it stands.
static bool Convert(const char *start, const char *end, va_list *args, int32_t count,
                    Output *out, bool *literal) {
  char directive[kDirectiveRoom];
  out->data[0] = 0;
  bool fits = WorkingDirective(start, end, args, directive);
  Directive s = fits ? ParseDirective(directive) : Directive{};
  if (!fits || !s.valid) {  // printed as it stands; its argument is taken all the same
    Directive raw = {false, 0, -1, LengthBefore(start, end - 1), end[-1]};
    SkipArgument(raw, args);
    *literal = true;
    return true;
  }
  char text[5];
  switch (s.letter) {
    case 'n': StoreCount(s, args, count); return true;
    case '%': out->data[0] = '%', out->data[1] = 0; return true;
    case 's': return FormatString(out, directive, s, va_arg(*args, const char *));
    case 'C':
      CharacterText(va_arg(*args, const char *), text);
      directive[StrLength(directive) - 1] = 's';
      return FormatString(out, directive, s, text);
    case 'c': return FormatValue(out, directive, va_arg(*args, int));
    case 'p': return FormatValue(out, directive, va_arg(*args, void *));
    case 'e': case 'E': case 'f': case 'g': case 'G':
      if (s.length == LengthDouble) return FormatValue(out, directive, va_arg(*args, long double));
      return FormatValue(out, directive, va_arg(*args, double));
    default: return FormatNumber(out, directive, s, args);
  }
}

// ---- The formatter ----------------------------------------------------------------

int32_t FormatCore(FormatSink sink, void *context, const char *format, va_list args) {
  va_list rest;
  va_copy(rest, args);
  Output out;
  out.data = out.first;
  out.size = kFirstOutput;
  int32_t count = 0;
  for (const char *p = format ? format : "";;) {
    const char *percent = strchr(p, '%');
    const char *literalEnd = percent ? percent : p + StrLength(p);
    count += (int32_t)sink(context, p, (uint32_t)(literalEnd - p));
    if (!percent) break;
    const char *end = percent + 1;
    while (*end && !strchr(kConversions, *end)) end++;
    if (*end) end++;
    p = end;
    bool literal = end == percent + 1 || !strchr(kConversions, end[-1]);
    if (literal) {  // cut off by the end of the format: printed as it stands
      count += (int32_t)sink(context, percent, (uint32_t)(end - percent));
      continue;
    }
    if (!Convert(percent, end, &rest, count, &out, &literal)) break;  // no memory to grow
    if (literal) count += (int32_t)sink(context, percent, (uint32_t)(end - percent));
    else count += (int32_t)sink(context, out.data, StrLength(out.data));
  }
  va_end(rest);
  if (out.data != out.first) MemFree(out.data);
  return count;
}

int32_t ChannelVPrintf(Channel *channel, const char *format, va_list args) {
  return channel ? FormatCore(ChannelSink, channel, format, args)
                 : FormatCore(ConsoleSink, nullptr, format, args);
}

int32_t ChannelPrintf(Channel *channel, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int32_t count = ChannelVPrintf(channel, format, args);
  va_end(args);
  return count;
}

int32_t ChannelPrintfEncoded(int targetCode, int sourceCode, Channel *channel,
                             const char *format, ...) {
  va_list args;
  va_start(args, format);
  int32_t result = 0;
  if (targetCode != CodeUtf16) {
    result = ChannelVPrintf(channel, format, args);
  } else if (char *text = static_cast<char *>(MemCalloc(1024 + 2, 1, 0))) {
    // Cleared, with a zero unit past the 1023 bytes and terminator that can be
    // written: text read as UTF-16 (source code 17) ends within the block.
    StrVPrintfN(text, 1024, format, args);
    char *units = ConvertByCode(text, sourceCode, CodeUtf16, 1, 0);
    uint32_t n = units ? Utf16Length(reinterpret_cast<const WCHAR *>(units)) : 0;
    if (n) result = (int32_t)ChannelWrite(units, 2, n, channel);
    MemFree(units);
    MemFree(text);
  }
  va_end(args);
  return result;
}

int32_t StrVPrintfN(char *buffer, uint32_t size, const char *format, va_list args) {
  StringCursor cursor = {size ? buffer : nullptr, size ? size - 1 : 0};
  if (cursor.position) *cursor.position = 0;
  return FormatCore(StringSink, &cursor, format, args);
}

int32_t StrPrintf(char *buffer, const char *format, ...) {
  va_list args;
  va_start(args, format);
  StringCursor cursor = {buffer, 0x7FFFFFFE};
  if (buffer) *buffer = 0;
  int32_t count = FormatCore(StringSink, &cursor, format, args);
  va_end(args);
  return count;
}
