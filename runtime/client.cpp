// Start-up and the stand-alone path.
#include "runtime/client.h"

#include <cstdlib>

#include "runtime/callslot.h"
#include "runtime/hostapi.h"
#include "runtime/msgfilter.h"
#include "runtime/notify.h"
#include "runtime/propval.h"
#include "util/console.h"
#include "util/encoding.h"
#include "util/icu.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

const int32_t kPropHostDirectory = 89;
const char kCantConnect[] = "Can't connect to FrameMaker server";
const uint32_t kWideNameLimit = 512;  // UTF-16 units of FMGUID and of a machine name

struct RegistrationKey {
  const char *key;
  int32_t number;
};

const RegistrationKey kRegistrationKeys[] = {
    {"ClientName", 2},     {"ClientType", 3},      {"FileDescription", 4}, {"ClientProducts", 5},
    {"ClientFacet", 6},    {"ClientFormatId", 7},  {"ClientVendor", 8},    {"ClientSuffix", 9},
    {"ClientInFormat", 10}, {"ClientOutFormat", 11}};

// Asks the host for one interface; the slot keeps the answer, null when refused.
void QueryInto(IUnknown *host, HostInterface which) {
  IUnknown *&slot = ClientState.interfaces[which];
  if (slot) slot->Release();  // a connection made again must not leak the old one
  slot = nullptr;
  if (FAILED(host->QueryInterface(HostInterfaceIds[which], reinterpret_cast<void **>(&slot))))
    slot = nullptr;
}

void ConsoleToHost(const char *text) { HostConsolePrint(text); }

// The class named by FMGUID, or the default one.
CLSID ClassFromEnvironment() {
  const char *text = getenv("FMGUID");
  WCHAR wide[kWideNameLimit];
  CLSID clsid;
  if (text && MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kWideNameLimit) > 0 &&
      SUCCEEDED(CLSIDFromString(wide, &clsid)))
    return clsid;
  return HostDefaultClassId;
}

typedef HRESULT CreateInstanceExFn(REFCLSID clsid, IUnknown *outer, DWORD context,
                                   COSERVERINFO *server, DWORD count, MULTI_QI *results);

// The host on another machine, through ole32's CoCreateInstanceEx when the
// system has it.
IUnknown *CreateRemoteHost(const char *machine, const CLSID &clsid) {
  WCHAR server[kWideNameLimit];
  if (MultiByteToWideChar(CP_ACP, 0, machine, -1, server, kWideNameLimit) <= 0) return nullptr;
  COSERVERINFO info = {0, server, nullptr, 0};
  MULTI_QI result = {&HostInterfaceIds[HostApi0], nullptr, S_OK};
  HMODULE ole32 = LoadLibraryA("ole32.dll");
  FARPROC proc = ole32 ? GetProcAddress(ole32, "CoCreateInstanceEx") : nullptr;
  if (!proc) return nullptr;
  // void (*)(void) converts to and from every function pointer type silently.
  CreateInstanceExFn *create =
      reinterpret_cast<CreateInstanceExFn *>(reinterpret_cast<void (*)(void)>(proc));
  if (FAILED(create(clsid, nullptr, CLSCTX_SERVER, &info, 1, &result)) || FAILED(result.hr))
    return nullptr;
  return result.pItf;
}

}  // namespace

// ---- Start-up ----------------------------------------------------------------------------

void QueryHostInterfaces(IUnknown *host) {
  for (HostInterface which : HostFirstBatch) QueryInto(host, which);
}

int ReadClientVersionInfo(HINSTANCE module, PropValList *out) {
  char fileName[260];
  DWORD length = GetModuleFileNameA(module, fileName, sizeof fileName);
  if (!out || length == 0 || length >= sizeof fileName) return 0;  // a cut name is no name
  char *info = static_cast<char *>(MemAlloc(4096, 0));
  if (!info || !GetFileVersionInfoA(fileName, 0, 4096, info)) {
    MemFree(info);
    return 0;
  }
  for (const RegistrationKey &entry : kRegistrationKeys) {
    char query[512] = "\\StringFileInfo\\040904b0\\";
    StrAppendN(query, entry.key, sizeof query);
    void *value = nullptr;
    UINT valueLength = 0;
    if (VerQueryValueA(info, query, &value, &valueLength) && value)
      PropValListSetString(out, entry.number, static_cast<const char *>(value));
  }
  MemFree(info);
  return 1;
}

extern "C" int F_ApiClientInit(HINSTANCE module, IUnknown *host, IUnknown *companion,
                               PropValList *registration) {
  ClientState.module = module;
  if (!host) return -1;
  QueryHostInterfaces(host);
  if (!ClientState.interfaces[HostApi0]) return -1;
  for (HostInterface which : HostSecondBatch) QueryInto(host, which);
  if (IUnknown *ownership = ClientState.interfaces[HostApi13])
    if (CallSlot<HostSlot::MemoryOwnership>(ownership, 1) == 0) ClientState.hostOwnsMemory = 1;

  FrameMakerNotificationsC *sink = FrameMakerNotificationsC::Create();
  if (!sink) {  // out of memory: nothing the host could call, so no connection
    ClientDisconnect();
    return -1;
  }
  PropValList local = {};
  if (!registration && module) ReadClientVersionInfo(module, &local);
  CallSlot<HostSlot::RegisterClient>(ClientState.interfaces[HostApi0], sink->Unknown(),
                                     HostClientVersion, registration ? registration : &local);
  if (IUnknown *moduleTaker = ClientState.interfaces[HostApi14])
    CallSlot<HostSlot::ModuleHandle>(moduleTaker, module);
  PropValListFree(&local);

  ClientEncodingInit();
  ClientState.returnFlag = 0;
  ClientState.companion = companion;
  if (companion) companion->AddRef();
  sink->Release();  // from here on the sink lives on the host's references
  ConsoleHandler = ConsoleToHost;
  return ClientState.interfaces[HostApi0] ? 0 : -1;
}

int ClientEncodingInit(void) {
  if (!EncodingTablesReady()) SetEncoding("FrameRoman");
  ClientState.encodingInitialised = 1;
  const char *current = IcuGetDataDirectory();
  if (current && *current) return 0;
  // Only this read decides: an error left by an earlier call must not count.
  HostErrorCode = 0;
  char *hostDirectory = HostGetString(0, 0, kPropHostDirectory);
  static const char kTail[] = "\\icu_data";
  char directory[1024];
  int failed = HostErrorCode != 0 || !hostDirectory || !*hostDirectory ||
               StrLength(hostDirectory) + sizeof kTail > sizeof directory;
  if (!failed) {
    StrCopyN(directory, hostDirectory, sizeof directory);
    StrAppendN(directory, kTail, sizeof directory);
    IcuSetDataDirectory(directory);
  }
  MemFree(hostDirectory);
  return failed;
}

int ClientEncodingInitialised(void) { return ClientState.encodingInitialised; }

void ClientSetReturnFlag(void) { ClientState.returnFlag = 1; }

int ClientIsConnected(void) { return ClientState.interfaces[HostApi0] != nullptr; }

// ---- The stand-alone path -----------------------------------------------------------------

IUnknown *CreateHostObject(const char *machine, const CLSID *clsid) {
  CLSID cls = clsid ? *clsid : ClassFromEnvironment();
  if (machine) return CreateRemoteHost(machine, cls);
  IUnknown *host = nullptr;
  if (FAILED(CoCreateInstance(cls, nullptr, CLSCTX_SERVER, HostInterfaceIds[HostApi0],
                              reinterpret_cast<void **>(&host))))
    return nullptr;
  return host;
}

int ConnectToHost(PropValList *registration, const char *machine, const CLSID *clsid) {
  if (ClientState.interfaces[HostApi0]) return 0;
  HRESULT com = CoInitialize(nullptr);
  ClientState.comInitialised = com == S_OK;
  // COM already set up by the caller: S_FALSE still counts one more
  // initialisation, which the caller's own CoUninitialize would not undo.
  if (com == S_FALSE) CoUninitialize();
  if (ClientState.comInitialised) RegisterDefaultMessageFilter();
  IUnknown *host = CreateHostObject(machine, clsid);
  int result = host ? F_ApiClientInit(GetModuleHandleA(nullptr), host, nullptr, registration)
                    : HostErrorNoHost;
  if (host) host->Release();
  if (result) {
    // A failed connection leaves nothing set up. What start-up kept of a host
    // without the main interface goes while COM is still there to take it.
    HostErrorCode = result;
    ReleaseAllInterfaces();
    ClientEndComSetup();  // a failed connection leaves nothing set up
  }
  return result;
}

const char *ClientConnectStandalone(void) {
  return ConnectToHost(nullptr, nullptr, nullptr) ? kCantConnect : nullptr;
}

int ClientRunStandalone(void) {
  if (ConnectToHost(nullptr, nullptr, nullptr)) {
    HostConsolePrint(kCantConnect);
    ClientDisconnect();
    return 1;
  }
  while (!ClientState.returnFlag) ClientPumpMessage(nullptr);
  ClientDisconnect();
  ClientEndComSetup();  // still to do when the host dropped the sink before
  return 0;
}
