// The properties each kind of object carries, in one table: a row per kind
// and property code, with the type the value reads as, how it is read and how
// it is written (no writer: read-only). Reading, writing and listing an
// object's properties (FmGetValue, FmSetValue, FmGetProps) all go through it,
// so a kind gets a new property by one new row.
//
// Paragraph formats and paragraphs also keep a style list: values of codes
// that no row names, kept as they were set (host/object.h, `style`).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/object.h"
#include "host/value.h"

// The object is null for the session's rows (kind ObjSession).
typedef FmValue (*FmPropGetFn)(FmSession *session, FmObject *object);
// Called with a value of the row's type (an int, metric or id for any of
// them; ints or metrics for a metrics row); answers a host error code.
typedef int (*FmPropSetFn)(FmSession *session, FmObject *object, const FmValue &value);

struct FmPropRow {
  FmObjectType kind;
  int32_t prop;
  FmValueType type;
  FmPropGetFn get;
  FmPropSetFn set;  // null: read-only
};

// The rows of a kind, in the order an object's property list gives them.
const FmPropRow *FmPropRows(FmObjectType kind, size_t *count);
const FmPropRow *FmPropRowOf(FmObjectType kind, int32_t prop);  // null: not carried
// Whether a value suits a row: what a write must pass.
bool FmPropAccepts(const FmPropRow *row, const FmValue &value);
// A code of the style list: this host's style codes (FmPropFontSize and on)
// that no row of any kind names.
bool FmPropIsStyle(int32_t prop);
