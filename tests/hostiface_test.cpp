// The identifiers of the host's binary interface, read back from the brace
// strings the host defines them by: a digit wrong in a constant means an
// interface the host never hands out, or a sink the host never finds.
#include "runtime/hostiface.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"

namespace {

// The text as UTF-16, as CLSIDFromString takes it.
std::basic_string<WCHAR> Wide(const char *ascii) {
  // Each byte becomes one UTF-16 unit by a plain cast, which converts only 7-bit text faithfully;
  // every brace string in the table is ASCII.
  std::basic_string<WCHAR> wide;
  // The loop stops at the terminating zero byte, which is never copied; c_str() supplies the wide
  // terminator.
  for (const char *c = ascii; *c; c++) wide += (WCHAR)*c;
  return wide;
}

// Each row pairs a label for failure messages, the brace text and the runtime's constant, so a
// wrong digit on either side makes the parsed and the compiled identifier differ.
TEST(HostIface, EveryIdentifierIsTheOneTheHostDefines) {
  struct Case {
    const char *name, *text;
    // A reference, so each row compares against the object the runtime itself reads rather than a
    // value taken when the table was built.
    const GUID &constant;
  } cases[] = {
      {"IFrameMakerApi0", "{CA913130-7B0A-11D0-985E-0060970BEC0B}", HostInterfaceIds[HostApi0]},
      {"IFrameMakerApi1", "{9EB9EBDE-EF45-4FAA-BA83-80C37E746DD7}", HostInterfaceIds[HostApi1]},
      {"IFrameMakerApi2", "{F9EDAC1F-75C2-4544-A65E-36E3C5A4DBA1}", HostInterfaceIds[HostApi2]},
      {"IFrameMakerApi3", "{755FF112-0DD6-4947-BDCC-D322283139A7}", HostInterfaceIds[HostApi3]},
      {"IFrameMakerApi4", "{5B0455F0-0DB8-11D1-986D-0060970BEC0B}", HostInterfaceIds[HostApi4]},
      {"IFrameMakerApi5", "{EA34B890-2289-11D3-BC05-00805FD98389}", HostInterfaceIds[HostApi5]},
      {"IFrameMakerApi6", "{895D2502-96ED-43E1-A88B-4578A1AAA2B5}", HostInterfaceIds[HostApi6]},
      {"IFrameMakerApi7", "{F8A1A179-B5C9-4AF8-8E1A-DA71430EDBA1}", HostInterfaceIds[HostApi7]},
      {"IFrameMakerApi8", "{02AC84A3-499F-4128-9362-0E38BB1620C9}", HostInterfaceIds[HostApi8]},
      {"IFrameMakerApi9", "{B2159D69-A7F0-4978-84A3-C2CA5498F9FE}", HostInterfaceIds[HostApi9]},
      {"IFrameMakerApi10", "{A76BE1F8-B073-4F2D-9553-98543854E0FB}", HostInterfaceIds[HostApi10]},
      {"IFrameMakerApi11", "{9D1E44A4-9CCC-4AB5-B555-6FFAE778342C}", HostInterfaceIds[HostApi11]},
      {"IFrameMakerApi12", "{EC7B1498-ED2D-4278-AE91-07481BCBBFD0}", HostInterfaceIds[HostApi12]},
      {"IFrameMakerApi13", "{04C8B860-BC3B-11D0-8E04-444553540000}", HostInterfaceIds[HostApi13]},
      {"IFrameMakerApi14", "{F5AE87C2-3FF6-11D1-9457-00805F292B02}", HostInterfaceIds[HostApi14]},
      {"IFrameMakerApi15", "{E1E9B610-97D0-11D3-BC10-00805FD98389}", HostInterfaceIds[HostApi15]},
      {"the host's class", "{539DB5D0-C0C6-11D0-985E-0060970BEC0B}", HostDefaultClassId},
      {"IFrameMakerCMSNotifications0", "{7AA0C49A-1141-44EF-A784-155593F95025}",
       IID_IFrameMakerCMSNotifications0},
      {"IFrameMakerNotifications0", "{EB813990-B81C-11D0-985E-0060970BEC0B}",
       IID_IFrameMakerNotifications0},
      {"IFrameMakerNotifications1", "{A4B8972D-5B3A-4B57-93C5-3EB3D62A4F1D}",
       IID_IFrameMakerNotifications1},
      {"IMessageFilter", "{00000016-0000-0000-C000-000000000046}", IID_IMessageFilter},
  };
  // The rows for HostApi0 to HostApi15 are written by hand; if HostInterfaceCount changes, the
  // build stops here until the table changes with it.
  static_assert(HostInterfaceCount == 16, "every host interface is in the table");
  for (const Case &c : cases) {
    GUID parsed = {};
    // An ASSERT ends the test at the first text that does not parse, since comparing the
    // still-zeroed identifier would only report a second, misleading failure.
    ASSERT_EQ(CLSIDFromString(Wide(c.text).c_str(), &parsed), S_OK) << c.name;
    // IsEqualGUID compares the whole identifier, so a mismatch anywhere in any of its groups fails
    // the row.
    EXPECT_TRUE(IsEqualGUID(parsed, c.constant)) << c.name << " is not " << c.text;
  }
}

}  // namespace
