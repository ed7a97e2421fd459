// The codes the tools pass are the codes the offline host answers to; the
// host's list is written on its own, so each side checks the other.
#include "tools/hostdoc.h"

#include <gtest/gtest.h>

#include "host/face.h"
#include "host/model.h"

namespace {

TEST(HostDoc, PropertyCodesMatchTheHost) {
  const std::pair<int32_t, int32_t> codes[] = {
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
  for (const auto &code : codes) EXPECT_EQ(code.first, code.second);
}

TEST(HostDoc, KindsAndComponentTypesMatchTheHost) {
  EXPECT_EQ(KindVariableFormat, FmKindVariableFormat);
  EXPECT_EQ(KindParagraphFormat, FmKindParagraphFormat);
  EXPECT_EQ(KindMenu, FmKindMenu);
  EXPECT_EQ(KindMenuSeparator, FmKindMenuSeparator);
  EXPECT_EQ(ComponentGroup, FmComponentGroup);
  EXPECT_EQ(ComponentFolder, FmComponentFolder);
  EXPECT_EQ(ComponentFile, FmComponentFile);
  EXPECT_EQ(NoteClientMessage, FmNoteClientMessage);
}

}  // namespace
