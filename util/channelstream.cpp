// An IStream over a Win32 file handle.
#include "util/channelstream.h"

#include <cstring>

IStream *ChannelStreamNew(HANDLE file) { return new ChannelStreamC(file); }

ChannelStreamC::~ChannelStreamC() {
  // Zero marks no handle, so a stream without a file closes nothing.
  if (file) CloseHandle(LongToHandle(file));
}

void *ChannelStreamC::FindInterface(REFIID iid) {
  // Other interfaces are left to the base. IStream answers with a new reference that the caller
  // must release.
  if (!IsEqualGUID(iid, IID_IStream)) return ComUltraliteC::FindInterface(iid);
  AddRef();
  return static_cast<IStream *>(this);
}

HRESULT ChannelStreamC::Read(void *buffer, ULONG count, ULONG *read) {
  DWORD got = 0;
  BOOL ok = ReadFile(LongToHandle(file), buffer, count, &got, nullptr);
  // The byte count is passed back even when ReadFile failed.
  if (read) *read = got;
  if (!ok) return E_FAIL;
  // S_FALSE marks a short read. The channel code goes by the byte count alone.
  return got < count ? S_FALSE : S_OK;
}

HRESULT ChannelStreamC::Write(const void *buffer, ULONG count, ULONG *written) {
  DWORD put = 0;
  BOOL ok = WriteFile(LongToHandle(file), buffer, count, &put, nullptr);
  if (written) *written = put;
  return ok && put == count ? S_OK : E_FAIL;
}

// A failed move is reported as E_FAIL, and the position is then not given.
HRESULT ChannelStreamC::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER *newPosition) {
  // Only the low 32 bits of the move are passed, with no high part. Origins 0 to 2 equal
  // FILE_BEGIN, FILE_CURRENT and FILE_END.
  DWORD position = SetFilePointer(LongToHandle(file), (LONG)move.u.LowPart, nullptr, origin);
  if (position == INVALID_SET_FILE_POINTER) return E_FAIL;
  if (newPosition) newPosition->QuadPart = position;
  return S_OK;
}

HRESULT ChannelStreamC::Stat(STATSTG *statistics, DWORD) {
  if (!statistics) return E_POINTER;
  // Only size and type are filled in. Everything else is zeroed, including pwcsName, so the caller
  // has no name to free.
  memset(statistics, 0, sizeof *statistics);
  DWORD size = GetFileSize(LongToHandle(file), nullptr);
  // A size that cannot be read is reported as 0.
  statistics->cbSize.QuadPart = size == INVALID_FILE_SIZE ? 0 : size;
  statistics->type = STGTY_STREAM;
  return S_OK;
}

HRESULT ChannelStreamC::CopyTo(IStream *destination, ULARGE_INTEGER count,
                               ULARGE_INTEGER *read, ULARGE_INTEGER *written) {
  if (!destination) return E_POINTER;
  return StreamCopy(this, destination, count.QuadPart, read, written);
}

HRESULT ChannelStreamC::SetSize(ULARGE_INTEGER) { return E_NOTIMPL; }
HRESULT ChannelStreamC::Commit(DWORD) { return E_NOTIMPL; }
HRESULT ChannelStreamC::Revert(void) { return E_NOTIMPL; }
HRESULT ChannelStreamC::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return E_NOTIMPL; }
HRESULT ChannelStreamC::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return E_NOTIMPL; }
HRESULT ChannelStreamC::Clone(IStream **) { return E_NOTIMPL; }

HRESULT StreamCopy(IStream *source, IStream *destination, ULONGLONG count,
                   ULARGE_INTEGER *read, ULARGE_INTEGER *written) {
  uint8_t chunk[1024];
  ULONGLONG readTotal = 0, writtenTotal = 0;
  HRESULT result = S_OK;
  while (readTotal < count) {
    ULONG want = count - readTotal < sizeof chunk ? (ULONG)(count - readTotal) : sizeof chunk;
    ULONG got = 0;
    HRESULT status = source->Read(chunk, want, &got);
    if (FAILED(status)) {
      result = status;
      break;
    }
    if (got == 0) break;
    readTotal += got;
    ULONG put = 0;
    while (put < got) {  // until all are taken or a write takes nothing
      ULONG step = 0;
      destination->Write(chunk + put, got - put, &step);
      if (step == 0) break;
      // The step is capped at what remained, so a destination that reports too much cannot push
      // put past got.
      put += step < got - put ? step : got - put;
    }
    writtenTotal += put;
    // A write that stalled ends the copy with E_FAIL, and the totals show how far it got.
    if (put < got) {
      result = E_FAIL;
      break;
    }
  }
  if (read) read->QuadPart = readTotal;
  if (written) written->QuadPart = writtenTotal;
  return result;
}
