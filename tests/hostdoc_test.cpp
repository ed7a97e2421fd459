// The codes the tools pass are the codes the offline host answers to; the
// host's list is written on its own, so each side checks the other.
#include "tools/hostdoc.h"

#include <gtest/gtest.h>

#include "host/face.h"
#include "host/model.h"
#include "runtime/hostapi.h"

namespace {

// Pairs a code as the tools spell it with the same code as the offline host spells it; the suite
// passes only when the two numbers are equal.
struct CodePair {
  int32_t tools, host;
};

// Property codes, each taken once from the tools' header and once from the host's; a property
// added to either side needs its pair here so the two lists stay in step.
constexpr CodePair kPropertyCodes[] = {
    {PropActiveDoc, FmPropActiveDoc},
    {PropActiveBook, FmPropActiveBook},
    {PropFirstOpenDoc, FmPropFirstOpenDoc},
    {PropHostDirectory, FmPropHostDirectory},
    {PropSessionDisplaying, FmPropSessionDisplaying},
    {PropName, FmPropName},
    {PropTextSelection, FmPropTextSelection},
    {PropNextOpenDoc, FmPropNextOpenDoc},
    {PropFirstVariable, FmPropFirstVariable},
    {PropFirstVariableFormat, FmPropFirstVariableFormat},
    {PropFirstTable, FmPropFirstTable},
    {PropDocScanSetting, FmPropDocScanSetting},
    {PropMainFlow, FmPropMainFlow},
    {PropNextVariable, FmPropNextVariable},
    {PropVariableFormat, FmPropVariableFormat},
    {PropVariableFormatIsSystem, FmPropVariableFormatIsSystem},
    {PropVariableFormatDefinition, FmPropVariableFormatDefinition},
    {PropNextVariableFormat, FmPropNextVariableFormat},
    {PropLastTextFrame, FmPropLastTextFrame},
    {PropLastParagraph, FmPropLastParagraph},
    {PropParagraphKeepFormat, FmPropParagraphKeepFormat},
    {PropNextTable, FmPropNextTable},
    {PropFirstRow, FmPropFirstRow},
    {PropColumnWidths, FmPropColumnWidths},
    {PropNewTableOption, FmPropNewTableOption},
    {PropNextRow, FmPropNextRow},
    {PropFirstCell, FmPropFirstCell},
    {PropNextCell, FmPropNextCell},
    {PropFirstParagraph, FmPropFirstParagraph},
    {PropCellColumn, FmPropCellColumn},
    {PropFirstComponent, FmPropFirstComponent},
    {PropStatusLine, FmPropStatusLine},
    {PropNextComponent, FmPropNextComponent},
    {PropFirstChildComponent, FmPropFirstChildComponent},
    {PropParentComponent, FmPropParentComponent},
    {PropComponentType, FmPropComponentType},
    {PropFirstMenuItem, FmPropFirstMenuItem},
    {PropNextMenuItem, FmPropNextMenuItem},
    {PropMenuItemLabel, FmPropMenuItemLabel},
};

// Codes that are not properties: object kinds, component types, the client-message notification
// and the alert styles.
constexpr CodePair kOtherCodes[] = {
    {KindVariableFormat, FmKindVariableFormat},
    {KindParagraphFormat, FmKindParagraphFormat},
    {KindMenu, FmKindMenu},
    {KindMenuSeparator, FmKindMenuSeparator},
    {ComponentGroup, FmComponentGroup},
    {ComponentFolder, FmComponentFolder},
    {ComponentFile, FmComponentFile},
    {NoteClientMessage, FmNoteClientMessage},
    {AlertConfirm, FmAlertConfirm},
    {AlertNote, FmAlertNote},
    {AlertWarning, FmAlertWarning},
};

// N is deduced from the array, so either table can grow without touching this; being constexpr, it
// can run inside a static_assert.
template <size_t N>
constexpr bool AllSame(const CodePair (&codes)[N]) {
  // Stops at the first pair that differs, which is why the runtime tests below are still needed to
  // name every differing pair.
  for (const CodePair &code : codes)
    if (code.tools != code.host) return false;
  return true;
}

// Checked when this suite is built, and again when it runs, pair by pair.
static_assert(AllSame(kPropertyCodes), "the tools' property codes are the host's");
static_assert(AllSame(kOtherCodes), "the kinds, component types, notification and alerts");

TEST(HostDoc, PropertyCodesMatchTheHost) {
  // EXPECT_EQ rather than ASSERT_EQ, so each mismatching pair is reported instead of only the
  // first one the static_assert tripped on.
  for (const CodePair &code : kPropertyCodes) EXPECT_EQ(code.tools, code.host);
}

TEST(HostDoc, KindsAndComponentTypesMatchTheHost) {
  // Same pair-by-pair report for the kinds, component types, notification and alerts.
  for (const CodePair &code : kOtherCodes) EXPECT_EQ(code.tools, code.host);
}

}  // namespace
