// An IStream over memory for tests, with knobs to make it misbehave: a cap on
// the bytes one Write takes, failing seeks, and CopyTo answering E_NOTIMPL.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "util/channelstream.h"
#include "util/combase.h"

// The stream keeps all its bytes in a std::string with a separate cursor. Tests set the public
// fields directly to shape the calls that follow.
class MemoryStream : public ImplementComC<IStream> {
 public:
  std::string data;
  size_t position = 0;
  // The most bytes one Write stores; the default of ~0u leaves writes uncapped.
  ULONG writeCap = ~0u;
  bool failSeek = false;
  bool copyNotImplemented = false;

  // Answers IStream by adding a reference and returning this; other ids go to the base lookup.
  void *FindInterface(REFIID iid) override {
    if (!IsEqualGUID(iid, IID_IStream)) return ComUltraliteC::FindInterface(iid);
    AddRef();
    return static_cast<IStream *>(this);
  }
  HRESULT STDMETHODCALLTYPE Read(void *buffer, ULONG count, ULONG *read) override {
    // A cursor at or past the end reads 0 bytes, and any short read returns S_FALSE.
    ULONG n = (ULONG)std::min<size_t>(count, data.size() - std::min(position, data.size()));
    memcpy(buffer, data.data() + position, n);
    position += n;
    if (read) *read = n;
    return n < count ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void *buffer, ULONG count, ULONG *written) override {
    ULONG n = std::min(count, writeCap);
    // Writing after a seek past the end first fills the gap with zero bytes.
    if (position > data.size()) data.resize(position);
    data.replace(position, n, static_cast<const char *>(buffer), n);
    position += n;
    if (written) *written = n;
    // A capped write keeps the bytes it stored and reports them, but returns E_FAIL.
    return n == count ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER *newPosition) override {
    // Origin 0 counts from the start, 1 from the cursor, 2 from the end. A negative target fails
    // and leaves the cursor where it was; a target past the end is allowed.
    long long base = origin == 0 ? 0 : origin == 1 ? (long long)position : (long long)data.size();
    if (failSeek || origin > 2 || base + move.QuadPart < 0) return E_FAIL;
    position = (size_t)(base + move.QuadPart);
    if (newPosition) newPosition->QuadPart = position;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream *destination, ULARGE_INTEGER count,
                                   ULARGE_INTEGER *read, ULARGE_INTEGER *written) override {
    if (copyNotImplemented) return E_NOTIMPL;
    // Otherwise StreamCopy is called with this stream as the source.
    return StreamCopy(this, destination, count.QuadPart, read, written);
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert(void) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG *statistics, DWORD) override {
    if (!statistics) return E_POINTER;
    memset(statistics, 0, sizeof *statistics);
    // Only the size and the type are filled in; every other field stays zero.
    statistics->cbSize.QuadPart = data.size();
    statistics->type = STGTY_STREAM;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream **) override { return E_NOTIMPL; }
};
