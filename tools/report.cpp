// The variable format report.
#include "tools/report.h"

#include "runtime/hostapi.h"
#include "tools/hostdoc.h"
#include "tools/output.h"
#include "tools/toolutil.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

// Written in place of an empty definition.
const char kNoDefinition[] = "None";

}  // namespace

void WriteFormatReportEntry(uint32_t document, uint32_t format, uint32_t output) {
  // Any nonzero host value counts as a system format.
  int system = HostGetInt(document, format, PropVariableFormatIsSystem) != 0;
  WriteLabelledLine(output, "Type", system ? "System Variable" : "User Variable");
  char *definition = HostGetString(document, format, PropVariableFormatDefinition);
  WriteLabelledLine(output, "Definition", StrEqual(definition, "") ? kNoDefinition : definition);
  MemFree(definition);
}

int GenerateVariableFormatReport(uint32_t document) {
  StrList *names = StrListNew(1, 1);
  for (uint32_t format = HostGetId(0, document, PropFirstVariableFormat); format;
       format = HostGetId(document, format, PropNextVariableFormat)) {
    char *name = HostGetString(document, format, PropName);
    // A name the list cannot take is reported on the console by AppendName and left out of the
    // report.
    if (name) AppendName(names, name);
    MemFree(name);
  }
  // Sorted with CompareNames, so capitals come before small letters.
  StrListSort(names, CompareNames);
  uint32_t output = OpenOutputDocument();
  for (uint32_t i = 0; i < StrListCount(names); i++) {
    const char *name = StrListGet(names, i);
    // Each format is found again by its name; a name that now finds none is skipped.
    uint32_t format = HostGetNamedObject(document, KindVariableFormat, name);
    if (!format) continue;
    WriteParagraph(output, name, "Heading1");
    WriteFormatReportEntry(document, format, output);
    // An empty "Body" paragraph separates one entry from the next.
    WriteParagraph(output, "", "Body");
  }
  StrListFree(names);
  // Always 1, even when a name or output step failed.
  return 1;
}
