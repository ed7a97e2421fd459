// ChannelStreamC: a COM IStream over one Win32 file handle, which the stream
// owns and closes when it is destroyed. Channels keep their file in one, so
// that an open file can be handed to COM callers.
//
// Read and Write are one ReadFile / WriteFile each (Read answers S_FALSE when
// fewer bytes came than asked, Write E_FAIL when fewer were written); Seek is
// SetFilePointer with the low 32 bits of the move; Stat gives the size and
// type 2; CopyTo runs StreamCopy. SetSize, Commit, Revert, LockRegion,
// UnlockRegion and Clone answer E_NOTIMPL.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "util/combase.h"

class ChannelStreamC : public ImplementComC<IStream, ComUltraliteC> {
 public:
  explicit ChannelStreamC(HANDLE file) : file(HandleToLong(file)) {}

  void *FindInterface(REFIID iid) override;

  HRESULT STDMETHODCALLTYPE Read(void *buffer, ULONG count, ULONG *read) override;
  HRESULT STDMETHODCALLTYPE Write(const void *buffer, ULONG count, ULONG *written) override;
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER *newPosition) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream *destination, ULARGE_INTEGER count,
                                   ULARGE_INTEGER *read, ULARGE_INTEGER *written) override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Revert(void) override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count,
                                       DWORD lockType) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count,
                                         DWORD lockType) override;
  HRESULT STDMETHODCALLTYPE Stat(STATSTG *statistics, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream **copy) override;

 protected:
  ~ChannelStreamC() override;

 private:
  LONG file;  // kernel handles carry 32 significant bits; 0: none
};

// A new stream on file with one reference, or null when memory runs out (the
// handle then stays the caller's).
IStream *ChannelStreamNew(HANDLE file);

// Copies up to count bytes from source to destination in pieces of 1024
// bytes: S_OK when the source ran out or count was reached, E_FAIL when a
// write took fewer bytes than were read, a failed read's own result. The
// totals are stored where the pointers are not null.
HRESULT StreamCopy(IStream *source, IStream *destination, ULONGLONG count,
                   ULARGE_INTEGER *read, ULARGE_INTEGER *written);
