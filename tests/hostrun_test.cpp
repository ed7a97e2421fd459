// quillon-run, run as a user runs it, on the test plug-in and on libraries
// it must refuse.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The status is the runner's exit code, or -1 when it could not be started or did not exit
// normally.
struct Outcome {
  int status;
  std::string output;  // standard output and error together
};

// The arguments go to the shell unquoted, so any label with spaces must carry its own shell
// quotes, as the 'Say Hello' runs do; 2>&1 folds error messages into the output the tests search.
Outcome RunRunner(const std::string &arguments) {
  std::string command = std::string(QUILLON_RUNNER) + " " + arguments + " 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  Outcome run{-1, std::string()};
  // popen failing leaves status -1 and no output, which every test then reports as a mismatch.
  if (!pipe) return run;
  char buffer[4096];
  // fread returns 0 at end of stream or on error; appending exactly n bytes keeps any partial last
  // block intact.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  int status = pclose(pipe);
  // pclose gives a wait status, not an exit code; a runner killed by a signal becomes -1, which no
  // test expects.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Client() { return std::string("--plugin ") + QUILLON_TEST_CLIENT; }

// The whole output is compared byte for byte: --choose 1 answers the list with its second entry,
// shown as "-> 1) Full", and the confirmation is answered OK, so any change of format, order or
// spacing fails here.
TEST(Runner, ShowsWhatTheUserSeesOnTheSampleBook) {
  Outcome run = RunRunner(Client() +
                          " --run 'Say Hello' --run 'book:Say Hello' --run SayHelloMessage"
                          " --run 'Report Document' --run 'Ask Questions' --choose 1");
  EXPECT_EQ(run.status, 0);
  // The trailing "[Body] " carries a space after the tag, and the raw text ends with a newline;
  // both are part of the match.
  EXPECT_EQ(run.output,
            std::string("Plug-in: ") + QUILLON_TEST_CLIENT + "\n" + R"(Registered as: Quillon
Open: Manual.book (active book) ch1-intro.fm (active document) keep.fm
Menus:
  !MakerMainMenu
    Test >  (TestTools)
      Say Hello  (SayHello, 1)
      Report Document  (Report, 2)
      Ask Questions  (Ask, 3)
  !BookMainMenu
    Test >  (TestToolsBook)
      Say Hello  (SayHelloBook, 4)

== Say Hello
  [Note]
    | Hello from the document menu.

== book:Say Hello
  [Note]
    | Hello from the book menu.

== SayHelloMessage
  [Note]
    | Hello from the document menu.

== Report Document
  [status] Examining: the active document
  [console] Could not open file:Z:\nowhere.fm
  [status] (cleared)
  Output document Untitled:
    [Heading1] Z:\quillon-samples\ch1-intro.fm
    [Body] Reported.
    [Body] 

== Ask Questions
  [Confirm]
    | Go on?
    -> OK
  [List] Choose a list type: 0) Empty 1) Full
    -> 1) Full
  [Note]
    | Chose Full.
)");
}

// Only substrings are checked: --no declines the confirmation so no list is shown, and --cancel
// cancels the list so no choice is reported.
TEST(Runner, AnswersFromItsOptions) {
  Outcome declined = RunRunner(Client() + " --no-menus --no --run 'Ask Questions'");
  EXPECT_NE(declined.output.find("-> Cancel"), std::string::npos);
  EXPECT_EQ(declined.output.find("[List]"), std::string::npos);
  Outcome cancelled = RunRunner(Client() + " --no-menus --cancel --run 'Ask Questions'");
  EXPECT_NE(cancelled.output.find("-> cancelled"), std::string::npos);
  EXPECT_EQ(cancelled.output.find("Chose"), std::string::npos);
}

// The file is written in the runner's text document form; given as a plain argument it is opened
// and becomes the active document, listed by its base name only.
TEST(Runner, OpensTheFilesGiven) {
  std::string path = testing::TempDir() + "quillon-runner-given.fm";
  std::ofstream(path) << "quillon-document 1\nparagraph-format \"Heading1\"\n"
                         "paragraph-format \"Body\"\nparagraph \"Body\" \"Given.\"\n";
  Outcome run = RunRunner(Client() + " --no-menus " + path + " --run 'Report Document'");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("Open: quillon-runner-given.fm (active document)"), std::string::npos);
  EXPECT_NE(run.output.find("[Heading1] Z:"), std::string::npos);
  // A missing file ends with status 1, the same status an unusable option gets below.
  EXPECT_EQ(RunRunner(Client() + " /no/such/file.fm").status, 1);
  // EXPECT failures do not return, so the temporary file is removed even when a check above fails.
  remove(path.c_str());
}

// The exit statuses keep the causes apart: 1 for options, 2 for a library that cannot be loaded or
// lacks the entry point, 3 for a plug-in whose initialisation refuses.
TEST(Runner, RefusesWhatCannotBeLoaded) {
  struct Case {
    std::string arguments;
    int status;
    const char *message;
  } cases[] = {
      {"--plugin /no/such/library.so", 2, "cannot load the plug-in library /no/such/library.so"},
      {std::string("--plugin ") + QUILLON_NOENTRY_CLIENT, 2, "does not export F_ApiClientInit"},
      {std::string("--plugin ") + QUILLON_REFUSING_CLIENT, 3, "F_ApiClientInit answered -1"},
      {"--bogus", 1, "unknown or incomplete option --bogus"},
      {"--choose x", 1, "unknown or incomplete option --choose"},
  };
  for (const Case &c : cases) {
    Outcome run = RunRunner(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    // On failure the whole output is printed, since the message may have moved rather than
    // vanished.
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

TEST(Runner, HelpExplainsItself) {
  Outcome run = RunRunner("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("Usage: quillon-run"), std::string::npos);
  EXPECT_NE(run.output.find("--choose N"), std::string::npos);
}

}  // namespace
