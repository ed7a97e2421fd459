// Thread message queues for non-Windows builds.
#ifndef _WIN32

#include "platform/message.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// One posted message; the nodes form a singly linked list from MessageQueue::first to last, each
// allocated with malloc by PostThreadMessageA and freed by Take or DropQueue.
struct PostedMessage {
  MSG message;
  PostedMessage *next;
};

// A thread's queue, reached both from the shared `queues` list (posting by thread id) and from the
// thread-specific key (its own thread); while it is linked, its fields are read and written only
// under queuesLock, and `ready` is signalled whenever a message or a quit is added.
struct MessageQueue {
  DWORD threadId;
  PostedMessage *first;  // in posting order
  PostedMessage *last;
  // Set by PostQuitMessage; Take reports it only when no posted message in the filter range is
  // left, and clears it only when removing.
  bool quit;
  int exitCode;
  pthread_cond_t ready;
  MessageQueue *next;
};

pthread_mutex_t queuesLock = PTHREAD_MUTEX_INITIALIZER;
MessageQueue *queues;  // one per thread that asked for messages
// Holds each thread's own queue pointer; its destructor, DropQueue, runs at thread exit for every
// thread whose value is non-null.
pthread_key_t queueKey;
pthread_once_t queueKeyOnce = PTHREAD_ONCE_INIT;

// Linear search under queuesLock; null for a thread that has never asked for a message, which
// makes posting to it fail.
MessageQueue *QueueOf(DWORD threadId) {
  for (MessageQueue *queue = queues; queue; queue = queue->next)
    if (queue->threadId == threadId) return queue;
  return nullptr;
}

// Unlinks and frees a thread's queue when the thread ends.
void DropQueue(void *data) {
  MessageQueue *queue = static_cast<MessageQueue *>(data);
  pthread_mutex_lock(&queuesLock);
  for (MessageQueue **link = &queues; *link; link = &(*link)->next) {
    if (*link != queue) continue;
    *link = queue->next;
    break;
  }
  pthread_mutex_unlock(&queuesLock);
  // The queue is already off the shared list, so no poster can reach it and its messages are freed
  // without the lock.
  while (PostedMessage *posted = queue->first) {
    queue->first = posted->next;
    free(posted);
  }
  pthread_cond_destroy(&queue->ready);
  free(queue);
}

void MakeQueueKey() { pthread_key_create(&queueKey, DropQueue); }

// The calling thread's queue, made on first use; null when memory ran out.
// Called with the lock held.
MessageQueue *ThreadQueue() {
  // The key is made once per process, before any thread can store its queue in it.
  pthread_once(&queueKeyOnce, MakeQueueKey);
  MessageQueue *queue = static_cast<MessageQueue *>(pthread_getspecific(queueKey));
  if (queue) return queue;
  queue = static_cast<MessageQueue *>(calloc(1, sizeof(MessageQueue)));
  if (!queue) return nullptr;
  // Stored so that PostThreadMessageA, which searches by id from another thread, can find this
  // queue.
  queue->threadId = GetCurrentThreadId();
  pthread_cond_init(&queue->ready, nullptr);
  queue->next = queues;
  queues = queue;
  pthread_setspecific(queueKey, queue);
  return queue;
}

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  // A 0, 0 filter takes every message; otherwise both ends are inclusive, so (WM_TIMER, WM_TIMER)
  // takes only WM_TIMER.
  return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

MSG MakeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Posted messages carry no window and no cursor position; time is the tick count at posting.
  return MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}};
}

// Copies out the first posted message in range, or else the pending quit;
// takes it from the queue when `remove` is set.
bool Take(MessageQueue *queue, MSG *message, UINT filterMin, UINT filterMax, bool remove = true) {
  // Example: queue WM_USER, WM_TIMER with filter (WM_TIMER, WM_TIMER): WM_USER is skipped,
  // WM_TIMER is copied, unlinked from WM_USER's next, and last moves back to the WM_USER node.
  PostedMessage *previous = nullptr;
  for (PostedMessage *posted = queue->first; posted; previous = posted, posted = posted->next) {
    if (!InRange(posted->message.message, filterMin, filterMax)) continue;
    *message = posted->message;
    if (!remove) return true;
    (previous ? previous->next : queue->first) = posted->next;
    if (queue->last == posted) queue->last = previous;
    free(posted);
    return true;
  }
  // The quit is not subject to the filter, so it is reported even to a filtered call.
  if (!queue->quit) return false;
  if (remove) queue->quit = false;
  *message = MakeMessage(WM_QUIT, (WPARAM)queue->exitCode, 0);
  return true;
}

}  // namespace

// The kernel's id for the calling thread, used as the key of its message queue.
DWORD GetCurrentThreadId(void) { return (DWORD)syscall(SYS_gettid); }

DWORD GetTickCount(void) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Milliseconds from an unspecified start; the cast to 32 bits wraps about every 49.7 days, as
  // the Windows counter does.
  return (DWORD)((uint64_t)now.tv_sec * 1000 + (uint64_t)now.tv_nsec / 1000000);
}

BOOL GetMessageA(MSG *message, HWND, UINT filterMin, UINT filterMax) {
  // -1, not 0, signals an error here: a null message or no memory for the queue.
  if (!message) return -1;
  pthread_mutex_lock(&queuesLock);
  MessageQueue *queue = ThreadQueue();
  // Loops because pthread_cond_wait can return without a signal; each pass checks the queue again
  // with the lock held.
  while (queue && !Take(queue, message, filterMin, filterMax))
    pthread_cond_wait(&queue->ready, &queuesLock);
  pthread_mutex_unlock(&queuesLock);
  if (!queue) return -1;
  return message->message != WM_QUIT;
}

BOOL PeekMessageA(MSG *message, HWND, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!message) return FALSE;
  pthread_mutex_lock(&queuesLock);
  MessageQueue *queue = ThreadQueue();
  // With PM_NOREMOVE the message, or a pending quit, is only copied and stays for the next call.
  bool found = queue && Take(queue, message, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0);
  pthread_mutex_unlock(&queuesLock);
  return found;
}

BOOL TranslateMessage(const MSG *) { return FALSE; }

LRESULT DispatchMessageA(const MSG *message) {
  // A WM_TIMER whose lParam is zero, and every other message, is dropped and 0 is returned.
  if (message && message->message == WM_TIMER && message->lParam)
    reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam,
                                                 GetTickCount());
  return 0;
}

void PostQuitMessage(int exitCode) {
  pthread_mutex_lock(&queuesLock);
  if (MessageQueue *queue = ThreadQueue()) {
    queue->quit = true;
    queue->exitCode = exitCode;
    // Wakes the thread if it is blocked in GetMessageA; only the calling thread's own queue is
    // marked.
    pthread_cond_signal(&queue->ready);
  }
  pthread_mutex_unlock(&queuesLock);
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  pthread_mutex_lock(&queuesLock);
  MessageQueue *queue = QueueOf(threadId);
  // Posting to a thread that never called GetMessageA or PeekMessageA finds no queue and returns
  // FALSE without allocating.
  PostedMessage *posted = queue ? static_cast<PostedMessage *>(malloc(sizeof(PostedMessage))) : nullptr;
  if (posted) {
    *posted = PostedMessage{MakeMessage(message, wParam, lParam), nullptr};
    (queue->last ? queue->last->next : queue->first) = posted;
    queue->last = posted;
    pthread_cond_signal(&queue->ready);
  }
  pthread_mutex_unlock(&queuesLock);
  return posted != nullptr;
}

#endif
