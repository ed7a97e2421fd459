// COM library services (ole32), non-Windows stand-in.
// The class registry stands in for the registered COM servers: a host
// registers its class object with CoRegisterClassObject, and CoCreateInstance
// and CoCreateInstanceEx find it there. There is one machine: a server name
// reaches the same registry. Calls are direct: no marshalling, no apartments
// beyond the per-thread initialisation count, and a message filter is kept but
// never consulted.
#pragma once

#include "platform/com.h"
#include "platform/types.h"

#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_REMOTE_SERVER 0x10u
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

#define REGCLS_SINGLEUSE 0u
#define REGCLS_MULTIPLEUSE 1u

#define CO_S_NOTALLINTERFACES ((HRESULT)0x00080012)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110u)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154u)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0u)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3u)
#define RPC_E_SERVERCALL_RETRYLATER ((HRESULT)0x8001010Au)

#define SERVERCALL_ISHANDLED 0u
#define SERVERCALL_REJECTED 1u
#define SERVERCALL_RETRYLATER 2u
#define PENDINGMSG_CANCELCALL 0u
#define PENDINGMSG_WAITNOPROCESS 1u
#define PENDINGMSG_WAITDEFPROCESS 2u

typedef const WCHAR *LPCOLESTR;
#define OLESTR(text) u##text  // a wide literal, as Windows defines it with L
typedef void *HTASK;

struct COAUTHINFO;

struct COSERVERINFO {
  DWORD dwReserved1;
  WCHAR *pwszName;
  COAUTHINFO *pAuthInfo;
  DWORD dwReserved2;
};

struct MULTI_QI {
  const IID *pIID;
  IUnknown *pItf;
  HRESULT hr;
};

struct INTERFACEINFO {
  IUnknown *pUnk;
  IID iid;
  WORD wMethod;
};

struct IMessageFilter : IUnknown {
  virtual DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD callType, HTASK caller, DWORD tickCount,
                                                     INTERFACEINFO *interfaceInfo) = 0;
  virtual DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK callee, DWORD tickCount,
                                                    DWORD rejectType) = 0;
  virtual DWORD STDMETHODCALLTYPE MessagePending(HTASK callee, DWORD tickCount,
                                                 DWORD pendingType) = 0;
};

struct IClassFactory : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID iid, void **object) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;
};

extern const IID IID_IMessageFilter;  // {00000016-0000-0000-C000-000000000046}
extern const IID IID_IClassFactory;   // {00000001-0000-0000-C000-000000000046}

// S_OK for the thread's first initialisation, S_FALSE for every further one;
// each needs its CoUninitialize. The last one revokes the message filter.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize(void);

LPVOID CoTaskMemAlloc(SIZE_T size);
void CoTaskMemFree(LPVOID block);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; CO_E_CLASSSTRING for anything else.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID *clsid);

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown *classObject, DWORD context, DWORD flags,
                              DWORD *cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid,
                         LPVOID *object);
HRESULT CoCreateInstanceEx(REFCLSID clsid, IUnknown *outer, DWORD context, COSERVERINFO *server,
                           DWORD count, MULTI_QI *results);

// COM holds a reference on the installed filter; the previous one is handed
// to the caller when asked for, released otherwise.
HRESULT CoRegisterMessageFilter(IMessageFilter *filter, IMessageFilter **previous);
// Objects here have no remote connections to break: S_OK.
HRESULT CoDisconnectObject(IUnknown *object, DWORD reserved);
