// The demo files of samples/demo, built into the runner so that it needs no
// files to show the plug-in at work. Ends with an entry whose name is null.
#pragma once

struct FmSampleFile {
  const char *name;
  const char *contents;
};

extern const FmSampleFile FmSampleFiles[];
