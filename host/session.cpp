// The offline host's session: its settings, what it holds, and the user who
// answers alerts and list boxes and sees what the host shows.
#include "host/session.h"

// ---- Settings -------------------------------------------------------------------

void FmSessionUseDisk(FmSession *s, bool read, bool write) {
  // The two flags are set independently, so reading from the real disk can be on while writing to
  // it is off, and the other way round.
  s->readDisk = read;
  s->writeDisk = write;
}

// A later call replaces the earlier function and context; passing a null function stops reporting,
// since FmReport checks it before calling.
void FmSessionOnEvent(FmSession *s, FmEventFn fn, void *context) {
  s->onEvent = fn;
  s->eventContext = context;
}

const std::string &FmHostDirectory(FmSession *s) { return s->hostDirectory; }

// The queue is replaced, not appended to: any scripted answers not yet used are dropped.
void FmAnswerAlerts(FmSession *s, const std::vector<int32_t> &answers) {
  s->alertAnswers.assign(answers.begin(), answers.end());
}

void FmAnswerChoices(FmSession *s, const std::vector<int32_t> &answers) {
  s->choiceAnswers.assign(answers.begin(), answers.end());
}

// A default is used only once its queue is empty.
void FmSetAlertDefault(FmSession *s, int32_t answer) { s->alertDefault = answer; }
void FmSetChoiceDefault(FmSession *s, int32_t answer) { s->choiceDefault = answer; }

// ---- What the session holds ---------------------------------------------------------

uint32_t FmActiveDocument(FmSession *s) { return s->activeDoc; }
uint32_t FmActiveBook(FmSession *s) { return s->activeBook; }

void FmSetNotification(FmSession *s, int32_t code, int32_t on) { s->notifications[code] = on; }

// A code no client ever set reads as 0, and any value stored by FmSetNotification comes back as it
// was.
int32_t FmNotification(FmSession *s, int32_t code) {
  auto wanted = s->notifications.find(code);
  return wanted == s->notifications.end() ? 0 : wanted->second;
}

// An estimate of the table's own memory: one pointer per bucket, plus per entry its key, its
// owning pointer and one link; the objects themselves are not counted.
size_t FmObjectTableBytes(FmSession *s) {
  return s->objects.bucket_count() * sizeof(void *) +
         s->objects.size() * (sizeof(uint32_t) + sizeof(std::unique_ptr<FmObject>) + sizeof(void *));
}

// ---- What the user was shown ----------------------------------------------------------

const std::vector<FmAlertRecord> &FmAlerts(FmSession *s) { return s->alerts; }
const std::vector<FmChoiceRecord> &FmChoices(FmSession *s) { return s->choices; }
const std::string &FmConsole(FmSession *s) { return s->console; }
const std::vector<std::string> &FmStatusLines(FmSession *s) { return s->statusLines; }
void FmClearConsole(FmSession *s) { s->console.clear(); }
void FmClearStatusLines(FmSession *s) { s->statusLines.clear(); }

// ---- The user ---------------------------------------------------------------

void FmReport(FmSession *s, FmEventType type, int32_t kind, int32_t answer, uint32_t object,
              const std::string *text) {
  // The event carries only a pointer to its text, so an event function must copy the text to keep
  // it past the call.
  if (s->onEvent) s->onEvent(s->eventContext, FmEvent{type, kind, answer, object, text});
}

int32_t FmAlert(FmSession *s, const char *text, int32_t kind) {
  // Queued answers are used first, oldest first.
  int32_t answer = s->alertDefault;
  if (!s->alertAnswers.empty()) {
    answer = s->alertAnswers.front();
    s->alertAnswers.pop_front();
  }
  // A null text is recorded as an empty one.
  s->alerts.push_back({kind, text ? text : "", answer});
  FmReport(s, EventAlert, kind, answer, 0, &s->alerts.back().text);
  return answer;
}

int32_t FmChooseFromList(FmSession *s, const char *title, const std::vector<std::string> &items,
                         int32_t defaultIndex, int32_t *index) {
  int32_t pick = s->choiceDefault;
  if (!s->choiceAnswers.empty()) {
    pick = s->choiceAnswers.front();
    s->choiceAnswers.pop_front();
  }
  // A pick the box does not offer is a cancel.
  bool chosen = pick >= 0 && (size_t)pick < items.size();
  *index = chosen ? pick : -1;
  // With 3 items, a pick of 5 or -1 records answer 1 and index -1; a pick of 2 records answer 0
  // and index 2.
  s->choices.push_back({title ? title : "", items, defaultIndex, chosen ? 0 : 1, *index});
  FmReport(s, EventChoice, *index, chosen ? 0 : 1, 0, &s->choices.back().title);
  return chosen ? 0 : 1;
}

void FmConsolePrint(FmSession *s, const char *text) {
  // The event points at this local copy, which is gone once the call returns.
  std::string piece = text ? text : "";
  s->console += piece;
  FmReport(s, EventConsole, 0, 0, 0, &piece);
}
