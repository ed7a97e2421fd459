// The runner's command line: the input, split at zero bytes, is the
// arguments after the program's name. They are parsed as quillon-run parses
// them, and the --run labels and --message steps are resolved as it resolves
// them before anything runs: against the menus the plug-in builds (its code
// linked into this program and started once on the offline host, as
// fuzz_message starts it), and against a session where no plug-in added
// commands, which gives the other answer of the did-you-mean suggestion.
//
// Nothing is opened, run or written: the files named are only collected, no
// command runs, and --write and --out are read as options and go no further,
// so the target touches no disk. What is checked: a refusal always says why,
// every step comes from the arguments in order, and a label resolves to a
// command exactly when the menus hold it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/face.h"
#include "host/model.h"
#include "input.h"
#include "runner/options.h"
#include "runtime/client.h"

namespace {

[[noreturn]] void Violation(const char *what, const std::vector<std::string> &arguments,
                            const std::string &detail) {
  fprintf(stderr, "%s\n  arguments:", what);
  for (const std::string &a : arguments) fprintf(stderr, " [%s]", a.c_str());
  fprintf(stderr, "\n  %s\n", detail.c_str());
  abort();
}

FmSession *g_withMenus;  // the plug-in's menus, built once
FmSession *g_bare;       // the main menus only

void CheckResolved(FmSession *s, const Options &options,
                   const std::vector<std::string> &arguments) {
  std::vector<Step> steps = options.steps;
  std::string error;
  int status = ResolveSteps(s, &steps, &error);
  if (status != 0 && status != 4) Violation("ResolveSteps: an unknown status", arguments, error);
  if (status == 4 && error.empty()) Violation("ResolveSteps refused without a word", arguments, "");
  for (const Step &step : steps) {
    if (step.message || step.command < 0) continue;
    if (step.command != CommandOfLabel(s, step.text))
      Violation("a label resolved to another command", arguments, step.text);
  }
  if (status == 0)
    for (const Step &step : steps)
      if (!step.message && step.command < 0)
        Violation("a label left unresolved was taken", arguments, step.text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzUseIcu();
  g_bare = FmSessionNew(nullptr);
  g_withMenus = FmSessionNew(nullptr);
  FmHost *host = FmHostNew(g_withMenus);
  PropValList registration = {};  // given, so start-up does not read this program's file
  if (F_ApiClientInit(GetModuleHandleA(nullptr), FmHostObject(host), nullptr, &registration) != 0)
    Violation("F_ApiClientInit refused the offline host", {}, "");
  FmHostInitialize(host, 1);
  if (CommandOfLabel(g_withMenus, "List Variable Format Usage") < 0)
    Violation("the plug-in built no menus", {}, "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in = FuzzInputOf(data, size);
  std::vector<std::string> arguments;
  while (!FuzzAtEnd(&in)) arguments.push_back(FuzzText(&in));
  std::vector<char *> argv = {const_cast<char *>("quillon-run")};
  for (std::string &a : arguments) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  Options options;
  std::string error;
  int status = ParseOptions((int)arguments.size() + 1, argv.data(), &options, &error);
  if (status < -1 || status > 2) Violation("ParseOptions: an unknown status", arguments, error);
  if ((status > 0) != !error.empty())
    Violation("ParseOptions: a refusal and its words disagree", arguments, error);
  if (status) return 0;

  // The steps are the --run and --message values, in order; every option
  // that takes a value takes the next argument whatever it is.
  static const char *const kValued[] = {"--plugin",  "--host-dir", "--run",
                                        "--message", "--choose",   "--out"};
  size_t step = 0;
  for (size_t i = 0; i + 1 < arguments.size(); i++) {
    bool valued = false;
    for (const char *option : kValued) valued = valued || arguments[i] == option;
    if (!valued) continue;
    bool message = arguments[i] == "--message";
    if (message || arguments[i] == "--run") {
      if (step >= options.steps.size() || options.steps[step].text != arguments[i + 1] ||
          options.steps[step].message != message)
        Violation("a step that is not the argument given", arguments, arguments[i + 1]);
      step++;
    }
    i++;
  }
  if (step != options.steps.size()) Violation("steps no argument gave", arguments, "");
  if (options.choice < -1) Violation("a negative list box item", arguments, "");

  CheckResolved(g_withMenus, options, arguments);
  CheckResolved(g_bare, options, arguments);
  return 0;
}
