// The offline host's session: the table of every object, the open documents
// and books, the host's disk (a table of files, optionally backed by the real
// one), the named menus and commands, and the user: scripted answers to
// alerts and list boxes, and the record of everything the user was shown.
//
// The session sits below the objects it holds: their functions find them in
// its table. Making a session, which makes the objects every session starts
// with, and walking its open documents and books are the model's
// (host/model.h).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FmObject;  // host/object.h

struct FmAlertRecord {
  int32_t kind;
  std::string text;
  int32_t answer;
};

struct FmChoiceRecord {
  std::string title;
  std::vector<std::string> items;
  int32_t defaultIndex;
  int32_t answer;  // 0 chosen, non-zero cancelled
  int32_t index;
};

// Something the user would see, reported as it happens (alerts, list boxes,
// status lines, console lines, files written, files that could not be
// opened or written); the runner prints them.
enum FmEventType {
  EventAlert,
  EventChoice,
  EventStatusLine,
  EventConsole,
  EventSaved,
  EventOpenFailed,  // a file that is there but unreadable; kind: the host error; text: why
  EventSaveFailed,  // kind: the host error; text: why, in words
};

struct FmEvent {
  FmEventType type;
  int32_t kind;  // alert kind; chosen index
  int32_t answer;
  uint32_t object;  // the book of a status line, the document saved or not saved
  const std::string *text;
};

typedef void (*FmEventFn)(void *context, const FmEvent &event);

struct FmSession {
  // The live objects by id. Ids are never reused, but a closed document's
  // objects leave no trace here, so a walk over a long book holds no more
  // than the documents open at a time.
  std::unordered_map<uint32_t, std::unique_ptr<FmObject>> objects;
  uint32_t nextId = 1;  // id 0 is none
  uint32_t activeDoc = 0, activeBook = 0;
  uint32_t firstOpenDoc = 0, lastOpenDoc = 0;
  uint32_t firstOpenBook = 0, lastOpenBook = 0;
  int32_t displaying = 1;
  std::string hostDirectory;                               // native path
  std::unordered_map<std::string, uint32_t> openByPath;    // folded path -> id
  std::unordered_map<std::string, std::string> files;      // folded path -> contents
  std::unordered_map<std::string, std::string> filePaths;  // folded path -> path as given
  bool readDisk = false;   // paths missing from the file table are read from disk
  bool writeDisk = false;  // saves of files not in the table go to disk
  std::string openError;   // why the last open failed, in words
  std::unordered_map<std::string, uint32_t> menuNames, separatorNames, commandNames;
  std::unordered_map<int32_t, int32_t> notifications;  // code -> on
  // Scripted answers: a queue, then the default.
  std::deque<int32_t> alertAnswers;
  int32_t alertDefault = 0;
  std::deque<int32_t> choiceAnswers;  // an index, or -1 for cancel
  int32_t choiceDefault = 0;
  std::vector<FmAlertRecord> alerts;
  std::vector<FmChoiceRecord> choices;
  std::string console;                   // everything printed, pieces joined
  std::vector<std::string> statusLines;  // every status line set, in order
  FmEventFn onEvent = nullptr;
  void *eventContext = nullptr;
};

// ---- Settings -------------------------------------------------------------

// Read: paths missing from the host's disk are read from the real one.
// Write: saves of files the host's disk does not hold go to the real disk.
void FmSessionUseDisk(FmSession *session, bool read, bool write);
// Everything the user would see is also reported to `fn` as it happens.
void FmSessionOnEvent(FmSession *session, FmEventFn fn, void *context);
const std::string &FmHostDirectory(FmSession *session);  // native, no trailing separator
// The answers the next alerts or list boxes get, in order (a list box: an
// index, or -1 for cancel); after them every one gets the default.
void FmAnswerAlerts(FmSession *session, const std::vector<int32_t> &answers);
void FmAnswerChoices(FmSession *session, const std::vector<int32_t> &answers);
void FmSetAlertDefault(FmSession *session, int32_t answer);
void FmSetChoiceDefault(FmSession *session, int32_t answer);

// ---- What the session holds -------------------------------------------------

uint32_t FmActiveDocument(FmSession *session);  // 0 when none
uint32_t FmActiveBook(FmSession *session);
void FmSetNotification(FmSession *session, int32_t code, int32_t on);  // a client asks for one
int32_t FmNotification(FmSession *session, int32_t code);  // 1 when a client asked for it
size_t FmObjectTableBytes(FmSession *session);             // the table of the live objects

// ---- What the user was shown --------------------------------------------------

const std::vector<FmAlertRecord> &FmAlerts(FmSession *session);
const std::vector<FmChoiceRecord> &FmChoices(FmSession *session);
const std::string &FmConsole(FmSession *session);  // every piece printed, joined
const std::vector<std::string> &FmStatusLines(FmSession *session);
void FmClearConsole(FmSession *session);
void FmClearStatusLines(FmSession *session);

// ---- The user ------------------------------------------------------------
// Each is recorded and reported as it happens.

// An alert of a kind (FmAlertConfirm, ...), answered as scripted (0 is OK).
int32_t FmAlert(FmSession *session, const char *text, int32_t kind);
// A list box: 0 and the index picked, or non-zero and -1 when the scripted
// pick is a cancel or an item the box does not offer.
int32_t FmChooseFromList(FmSession *session, const char *title,
                         const std::vector<std::string> &items, int32_t defaultIndex,
                         int32_t *index);
void FmConsolePrint(FmSession *session, const char *text);  // a piece of a console line
// Hands an event to the session's event function, if it has one.
void FmReport(FmSession *session, FmEventType type, int32_t kind, int32_t answer, uint32_t object,
              const std::string *text);
