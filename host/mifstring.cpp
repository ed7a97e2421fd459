// MIF strings, versions and dimensions: the escapes of MIF strings, the two
// text families (MIF 7 and earlier: ASCII with FrameRoman escapes; MIF 8 and
// later: UTF-8), version numbers and units.
#include <cstring>

#include "host/mif.h"
#include "util/encoding.h"
#include "util/mbstr.h"

namespace {

// FrameRoman 0x7F-0xFF as FrameMaker itself converts them to Unicode. The
// character tables reach Unicode only through windows-1252, which has no
// place for A1, DA, DE, DF, F9, FD and FF; the rest agrees with them.
const uint16_t kFrameRomanHigh[129] = {
    0x00AD,  // 7F
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x00A6, 0x00C6, 0x00D8,
    0x00D7, 0x00B1, 0x00F0, 0x0160, 0x00A5, 0x00B5, 0x00B9, 0x00B2,  // B0
    0x00B3, 0x00BC, 0x00BD, 0x00AA, 0x00BA, 0x00BE, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x00D0, 0x0192, 0x00DD, 0x00FD, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00FE, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x00DE,  // D0
    0x00FF, 0x0178, 0x2044, 0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0x0161, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x20AC, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x017D, 0x00B0, 0x00B8, 0x02DD, 0x017E, 0x02C7,
};

// The Unicode character of a FrameMaker character code: controls below 0x20
// stay themselves, then ASCII, then FrameRoman.
int32_t FrameCodeToUnicode(int code) {
  return code < 0x7F ? code : kFrameRomanHigh[code - 0x7F];
}

// The FrameRoman code of a character above ASCII, or -1; both A1 and FB
// read as the degree sign, which is written A1.
int UnicodeToFrameRoman(int32_t c) {
  for (int i = 0; i < 129; i++)
    if (kFrameRomanHigh[i] == c) return 0x7F + i;
  return -1;
}

void AppendCodePoint(std::string *out, int32_t c) {
  char buffer[4];
  out->append(buffer, (size_t)Utf8Encode(c, buffer));
}

int HexValue(const char *p, int digits) {
  int value = 0, digit;
  for (int i = 0; i < digits; i++) {
    if (!HexDigitValueOf((unsigned char)p[i], &digit)) return -1;
    value = value * 16 + digit;
  }
  return value;
}

void AppendHexEscape(std::string *out, int byte) {
  static const char kLower[] = "0123456789abcdef";
  char escape[5] = {'\\', 'x', kLower[(byte >> 4) & 15], kLower[byte & 15], ' '};
  out->append(escape, 5);
}

MifError NotEncodable(const char *what) {
  MifError error;
  error.code = MifNotEncodable;
  error.message = what;
  return error;
}

}  // namespace

void MifStringDecode(std::string_view raw, uint32_t version, std::string *text) {
  bool utf8 = MifVersionIsUtf8(version);
  text->clear();
  text->reserve(raw.size());
  const char *p = raw.data(), *end = p + raw.size();
  while (p < end) {
    const char *run = p;  // characters that stand for themselves, copied at once
    while (p < end && *p != '\\' && *p != '\r' && *p != '\n' && (utf8 || (unsigned char)*p < 0x7F))
      p++;
    text->append(run, (size_t)(p - run));
    if (p == end) break;
    unsigned char c = (unsigned char)*p++;
    if (c == '\r' || c == '\n') continue;  // a wrapped line, not text
    if (c != '\\' || p == end) {
      if (c >= 0x7F && !utf8) AppendCodePoint(text, FrameCodeToUnicode(c));
      else text->push_back((char)c);
      continue;
    }
    char e = *p++;
    int value;
    switch (e) {
      case 't': text->push_back('\x08'); break;
      case 'n': text->push_back('\x09'); break;
      case 'q': text->push_back('\''); break;
      case 'Q': text->push_back('`'); break;
      case '>': case '\\': text->push_back(e); break;
      case 'x':
        if (end - p >= 2 && (value = HexValue(p, 2)) >= 0) {
          p += 2;
          if (p < end && *p == ' ') p++;  // the space belongs to the escape
          AppendCodePoint(text, FrameCodeToUnicode(value));
          break;
        }
        text->append(p - 2, 2);
        break;
      case 'u':
        if (end - p >= 4 && (value = HexValue(p, 4)) >= 0) {
          p += 4;
          AppendCodePoint(text, value);
          break;
        }
        text->append(p - 2, 2);
        break;
      default:  // not an escape the reader lets through; kept as written
        text->append(p - 2, 2);
    }
  }
}

MifError MifStringEncode(std::string_view text, uint32_t version, std::string *raw) {
  bool utf8 = MifVersionIsUtf8(version);
  std::string copy(text);  // the UTF-8 helpers read up to a terminator
  raw->clear();
  raw->reserve(text.size() + text.size() / 8);
  for (const char *p = copy.c_str(), *end = p + copy.size(); p < end;) {
    unsigned char c = (unsigned char)*p;
    const char *escape = c == '>' ? "\\>" : c == '\'' ? "\\q" : c == '`' ? "\\Q"
                         : c == '\\' ? "\\\\" : c == 0x08 ? "\\t" : nullptr;
    if (escape) {
      raw->append(escape);
      p++;
    } else if (c < 0x20) {
      AppendHexEscape(raw, c);
      p++;
    } else if (c < 0x7F) {
      raw->push_back((char)c);
      p++;
    } else {
      int n = Utf8ValidSequenceLength(p);
      if (n == 0) return NotEncodable("the text is not valid UTF-8");
      int32_t point = Utf8Decode(p);
      if (utf8) {
        raw->append(p, (size_t)n);
      } else {
        int code = UnicodeToFrameRoman(point);
        if (code < 0) {
          char what[80];
          snprintf(what, sizeof what, "U+%04X cannot be written in MIF %u.%02u", (unsigned)point,
                   version / 100, version % 100);
          return NotEncodable(what);
        }
        AppendHexEscape(raw, code);
      }
      p += n;
    }
  }
  return MifError();
}

std::string MifFrameRomanToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) AppendCodePoint(&out, FrameCodeToUnicode(c));
  return out;
}

int MifUtf8ToFrameRoman(std::string_view text, std::string *out) {
  size_t ascii = 0;
  while (ascii < text.size() && (unsigned char)text[ascii] < 0x80) ascii++;
  out->assign(text.data(), ascii);  // ASCII is the same in both
  if (ascii == text.size()) return 1;
  std::string copy(text.substr(ascii));  // the UTF-8 helpers read up to a terminator
  int exact = 1;
  for (const char *p = copy.c_str(), *end = p + copy.size(); p < end;) {
    int n = (unsigned char)*p < 0x80 ? 1 : Utf8ValidSequenceLength(p);
    int code = n == 1 ? (unsigned char)*p : n ? UnicodeToFrameRoman(Utf8Decode(p)) : -1;
    if (code < 0) {
      code = '?';
      exact = 0;
    }
    out->push_back((char)code);
    p += n ? n : 1;
  }
  return exact;
}

MifError MifQuote(std::string_view text, uint32_t version, std::string *quoted) {
  std::string inner;
  MifError error = MifStringEncode(text, version, &inner);
  if (error.code != MifOk) return error;
  *quoted = "`" + inner + "'";
  return error;
}

uint32_t MifVersionValue(std::string_view text) {
  uint32_t major = 0, minor = 0;
  size_t i = 0, digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 7; i++, digits++)
    major = major * 10 + (uint32_t)(text[i] - '0');
  if (digits == 0) return 0;
  if (i < text.size() && text[i] == '.') {
    int place = 10;
    for (i++; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++, place /= 10)
      minor += (uint32_t)(text[i] - '0') * (uint32_t)place;
  }
  return i == text.size() ? major * 100 + minor : 0;
}

int MifDimensionToPoints(std::string_view number, std::string_view unit, double *points) {
  static const struct {
    const char *name;
    double points;
  } kUnits[] = {{"pt", 1},       {"point", 1},        {"\"", 72},           {"in", 72},
                {"mm", 72 / 25.4}, {"millimeter", 72 / 25.4}, {"cm", 72 / 2.54},
                {"centimeter", 72 / 2.54}, {"pc", 12}, {"pica", 12},
                {"dd", 0.01483 * 72},     {"didot", 0.01483 * 72},
                {"cc", 12 * 0.01483 * 72}, {"cicero", 12 * 0.01483 * 72}};
  size_t i = 0;
  bool negative = false;
  if (!number.empty() && (number[0] == '-' || number[0] == '+')) {
    negative = number[0] == '-';
    i = 1;
  }
  double value = 0, place = 0;
  size_t digits = 0;
  for (; i < number.size(); i++) {
    char c = number[i];
    if (c == '.' && place == 0) {
      place = 1;
    } else if (c >= '0' && c <= '9') {
      digits++;
      if (place == 0) {
        value = value * 10 + (c - '0');
      } else {
        place /= 10;
        value += (c - '0') * place;
      }
    } else {
      break;
    }
  }
  if (digits == 0) return 0;
  std::string_view attached = number.substr(i);
  if (!attached.empty() && !unit.empty()) return 0;
  if (attached.empty()) attached = unit;
  for (const auto &u : kUnits) {
    if (attached == u.name) {
      *points = (negative ? -value : value) * u.points;
      return 1;
    }
  }
  return 0;
}
